// The handlers of interrupt 21h's functions, each a thin decoder of registers over the typed
// routines of its group's file. Which function number each one answers, and since which DOS
// version, is the table in dos.cpp: the one place to look a function up.
#pragma once

#include "pc/service_header.h"

#include "pc/machine/regs.h"

namespace pc {

class DosFiles;
class Machine;

namespace int21 {

// --- console (dos_console.cpp) -------------------------------------------------------------
void input_with_echo(Machine& m, Regs& r);
void output_character(Machine& m, Regs& r);
void printer_character(Machine& m, Regs& r);
void direct_console(Machine& m, Regs& r);
void direct_input(Machine& m, Regs& r);
void input_without_echo(Machine& m, Regs& r);
void output_text(Machine& m, Regs& r);
void input_line(Machine& m, Regs& r);
void input_status(Machine& m, Regs& r);
void flush_then_input(Machine& m, Regs& r);

// --- processes (dos_process.cpp) -----------------------------------------------------------
void end_program(Machine& m, Regs& r);
void keep_program(Machine& m, Regs& r);
void end_with_code(Machine& m, Regs& r);
void set_current_process(Machine& m, Regs& r);
void get_current_process(Machine& m, Regs& r);

// --- memory (dos_memory.cpp) ---------------------------------------------------------------
void allocate_memory(Machine& m, Regs& r);
void free_memory(Machine& m, Regs& r);
void resize_memory(Machine& m, Regs& r);

// --- drives and directories (files/dos_directories.cpp) ------------------------------------
void select_drive(DosFiles& d, Regs& r);
void current_drive(DosFiles& d, Regs& r);
void free_space(DosFiles& d, Regs& r);
void make_directory(DosFiles& d, Regs& r);
void remove_directory(DosFiles& d, Regs& r);
void change_directory(DosFiles& d, Regs& r);
void attributes(DosFiles& d, Regs& r);
void current_directory(DosFiles& d, Regs& r);

// --- directory searches (files/dos_find.cpp) -----------------------------------------------
void find_first(DosFiles& d, Regs& r);
void find_next(DosFiles& d, Regs& r);

// --- handles (files/dos_handles.cpp) -------------------------------------------------------
void create_handle(DosFiles& d, Regs& r);
void open_handle(DosFiles& d, Regs& r);
void close_handle(DosFiles& d, Regs& r);
void read_handle(DosFiles& d, Regs& r);
void write_handle(DosFiles& d, Regs& r);
void delete_file(DosFiles& d, Regs& r);
void move_file_pointer(DosFiles& d, Regs& r);
void device_control(DosFiles& d, Regs& r);
void duplicate_handle(DosFiles& d, Regs& r);
void force_duplicate(DosFiles& d, Regs& r);
void rename_file(DosFiles& d, Regs& r);
void file_date_time(DosFiles& d, Regs& r);
void create_new_file(DosFiles& d, Regs& r);
void commit_file(DosFiles& d, Regs& r);

// --- file control blocks (files/dos_fcb.cpp) -----------------------------------------------
void open_fcb(DosFiles& d, Regs& r);
void close_fcb(DosFiles& d, Regs& r);
void read_sequential(DosFiles& d, Regs& r);
void write_sequential(DosFiles& d, Regs& r);
void create_fcb(DosFiles& d, Regs& r);
void read_random(DosFiles& d, Regs& r);
void write_random(DosFiles& d, Regs& r);
void file_size_in_records(DosFiles& d, Regs& r);
void set_random_record_field(DosFiles& d, Regs& r);
void read_random_block(DosFiles& d, Regs& r);
void write_random_block(DosFiles& d, Regs& r);
void parse_file_name(DosFiles& d, Regs& r);

}  // namespace int21

}  // namespace pc
