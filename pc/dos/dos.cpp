// DOS's dispatcher: the table of interrupt 21h's functions, and the functions that concern the
// machine (version, vectors, time, date); console, process, memory and file functions live
// beside it, each group in its own file.
#include "pc/dos/dos.h"

#include <array>
#include <ctime>
#include <iterator>

#include "pc/dos/dos_functions.h"
#include "pc/dos/dos_process.h"
#include "pc/dos/installed_dos.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// Time of day from the BIOS tick count, as DOS derives it.
void time_from_ticks(uint32_t ticks, Regs& r) {
  uint64_t cs = uint64_t{ticks} * 65536ull * 100ull / kPitHz;  // hundredths since midnight
  r.set_ch(static_cast<uint8_t>(cs / 360000));
  r.set_cl(static_cast<uint8_t>(cs / 6000 % 60));
  r.set_dh(static_cast<uint8_t>(cs / 100 % 60));
  r.set_dl(static_cast<uint8_t>(cs % 100));
}

void get_date(Machine& m, Regs& r) {
  DosState& d = dos_state(m);
  std::tm t{};
  t.tm_year = d.year - 1900;
  t.tm_mon = d.month - 1;
  uint64_t ticks = m.config().start_ticks + us_to_ticks(m.uptime_us());
  t.tm_mday = d.day + static_cast<int>(ticks / kTicksPerDay);
  t.tm_hour = 12;
  std::mktime(&t);
  r.cx = static_cast<uint16_t>(t.tm_year + 1900);
  r.set_dh(static_cast<uint8_t>(t.tm_mon + 1));
  r.set_dl(static_cast<uint8_t>(t.tm_mday));
  r.set_al(static_cast<uint8_t>(t.tm_wday));
}

void set_transfer_address(Machine& m, Regs& r) { dos_state(m).dta = r.ds_dx(); }

void get_transfer_address(Machine& m, Regs& r) {
  const FarPtr dta = dos_state(m).dta;
  r.es = dta.seg;
  r.bx = dta.off;
}

void set_vector(Machine& m, Regs& r) { m.set_vector(r.al(), r.ds_dx()); }

void get_vector(Machine& m, Regs& r) {
  FarPtr v = m.vector(r.al());
  r.es = v.seg;
  r.bx = v.off;
}

void get_time(Machine& m, Regs& r) {
  DosState& d = dos_state(m);
  m.time_read();
  uint32_t ticks = m.mem().read32(bios_data(bda::kTimerTicks));
  if (ticks == d.last_time_read) {
    m.poll_found_nothing();
    ticks = m.mem().read32(bios_data(bda::kTimerTicks));
  }
  d.last_time_read = ticks;
  time_from_ticks(ticks, r);
}

// DOS 1 has no version function: it answers as for any function it lacks, AL = 0.
void get_version(Machine& m, Regs& r) {
  const DosState& d = dos_state(m);
  if (d.major < 2) {
    r.set_al(0);
  } else {
    r.set_al(d.major);
    r.set_ah(d.minor);
  }
  r.bx = 0;
  r.cx = 0;
}

void break_checking(Machine& m, Regs& r) {
  DosState& d = dos_state(m);
  if (r.al() == 0) r.set_dl(d.break_checking ? 1 : 0);
  else if (r.al() == 1) d.break_checking = r.dl() != 0;
}

// A function this DOS does not have: from DOS 2 on, error 1 (invalid function) with carry set;
// DOS 1 only clears AL.
void invalid_function(const DosState& d, Regs& r) {
  if (d.major >= 2) {
    r.ax = 0x0001;
    r.set_carry(true);
  } else {
    r.set_al(0);
  }
}

// A file function's handler, called with DOS's file services.
template <void (*Handler)(DosFiles&, Regs&)>
void on_files(Machine& m, Regs& r) {
  Handler(dos_files(m), r);
}

// DOS versions as major << 8 | minor.
constexpr uint16_t kDos1 = 0x0100, kDos2 = 0x0200, kDos3 = 0x0300, kDos3_30 = 0x031E;

struct DosFunction {
  uint8_t number;  // AH
  uint16_t since;  // the first DOS version that has it; earlier ones answer as for no function
  void (*handler)(Machine& m, Regs& r);
};

// Every function of interrupt 21h, in the order of their numbers. A number not here is no
// function (invalid_function); the handlers live with their groups (dos_functions.h).
constexpr DosFunction kFunctions[] = {
    {0x00, kDos1, int21::end_program},                           // end the program
    {0x01, kDos1, int21::input_with_echo},                       // keyboard input with echo
    {0x02, kDos1, int21::output_character},                      // display output of DL
    {0x05, kDos1, int21::printer_character},                     // printer output of DL
    {0x06, kDos1, int21::direct_console},                        // direct console: DL = FFh input, else output
    {0x07, kDos1, int21::direct_input},                          // input without echo, no break check
    {0x08, kDos1, int21::input_without_echo},                    // input without echo
    {0x09, kDos1, int21::output_text},                           // display a "$"-ended text at DS:DX
    {0x0A, kDos1, int21::input_line},                            // buffered line input to DS:DX
    {0x0B, kDos1, int21::input_status},                          // is a key waiting?
    {0x0C, kDos1, int21::flush_then_input},                      // flush the key buffer, then input function AL
    {0x0E, kDos1, on_files<int21::select_drive>},                // select the current drive
    {0x0F, kDos1, on_files<int21::open_fcb>},                    // open a file control block
    {0x10, kDos1, on_files<int21::close_fcb>},                   // close a file control block
    {0x14, kDos1, on_files<int21::read_sequential>},             // sequential read
    {0x15, kDos1, on_files<int21::write_sequential>},            // sequential write
    {0x16, kDos1, on_files<int21::create_fcb>},                  // create a file control block's file
    {0x19, kDos1, on_files<int21::current_drive>},               // the current drive
    {0x1A, kDos1, set_transfer_address},                         // set the transfer address to DS:DX
    {0x21, kDos1, on_files<int21::read_random>},                 // random read
    {0x22, kDos1, on_files<int21::write_random>},                // random write
    {0x23, kDos1, on_files<int21::file_size_in_records>},        // file size in records
    {0x24, kDos1, on_files<int21::set_random_record_field>},     // set the random record from the current one
    {0x25, kDos1, set_vector},                                   // set vector AL to DS:DX
    {0x27, kDos1, on_files<int21::read_random_block>},           // random block read
    {0x28, kDos1, on_files<int21::write_random_block>},          // random block write
    {0x29, kDos1, on_files<int21::parse_file_name>},             // parse a file name into a block
    {0x2A, kDos1, get_date},                                     // the date
    {0x2C, kDos1, get_time},                                     // the time
    {0x2F, kDos1, get_transfer_address},                         // the transfer address (answered under DOS 1 too)
    {0x30, kDos1, get_version},                                  // the version (DOS 1: AL = 0)
    {0x31, kDos2, int21::keep_program},                          // stay resident with DX paragraphs
    {0x33, kDos1, break_checking},                               // Ctrl-Break checking (answered under DOS 1 too)
    {0x35, kDos1, get_vector},                                   // vector AL (answered under DOS 1 too)
    {0x36, kDos2, on_files<int21::free_space>},                  // free space on a drive
    {0x39, kDos2, on_files<int21::make_directory>},              // make a directory
    {0x3A, kDos2, on_files<int21::remove_directory>},            // remove a directory
    {0x3B, kDos2, on_files<int21::change_directory>},            // change the current directory
    {0x3C, kDos2, on_files<int21::create_handle>},               // create a file
    {0x3D, kDos2, on_files<int21::open_handle>},                 // open a file
    {0x3E, kDos2, on_files<int21::close_handle>},                // close a handle
    {0x3F, kDos2, on_files<int21::read_handle>},                 // read from a handle
    {0x40, kDos2, on_files<int21::write_handle>},                // write to a handle
    {0x41, kDos2, on_files<int21::delete_file>},                 // delete a file
    {0x42, kDos2, on_files<int21::move_file_pointer>},           // move the file pointer
    {0x43, kDos2, on_files<int21::attributes>},                  // get or set attributes
    {0x44, kDos2, on_files<int21::device_control>},              // device information
    {0x45, kDos2, on_files<int21::duplicate_handle>},            // duplicate a handle
    {0x46, kDos2, on_files<int21::force_duplicate>},             // make handle CX a duplicate
    {0x47, kDos2, on_files<int21::current_directory>},           // the current directory
    {0x48, kDos2, int21::allocate_memory},                       // allocate memory
    {0x49, kDos2, int21::free_memory},                           // free memory
    {0x4A, kDos2, int21::resize_memory},                         // resize a memory block
    {0x4C, kDos2, int21::end_with_code},                         // end with a return code
    {0x4E, kDos2, on_files<int21::find_first>},                  // find the first match
    {0x4F, kDos2, on_files<int21::find_next>},                   // find the next match
    {0x50, kDos2, int21::set_current_process},                   // set the current process
    {0x51, kDos2, int21::get_current_process},                   // the current process
    {0x56, kDos2, on_files<int21::rename_file>},                 // rename a file
    {0x57, kDos2, on_files<int21::file_date_time>},              // get or set a file's date and time
    {0x5B, kDos2, on_files<int21::create_new_file>},             // create a file that must not exist
    {0x62, kDos3, int21::get_current_process},                   // the current process (the later number)
    {0x68, kDos3_30, on_files<int21::commit_file>},              // commit a file to the disk
};

constexpr bool in_ascending_order(const auto& functions) {
  for (std::size_t i = 1; i < std::size(functions); ++i)
    if (functions[i - 1].number >= functions[i].number) return false;
  return true;
}
static_assert(in_ascending_order(kFunctions), "one entry a function, in the order of the numbers");

// The table by function number, for the dispatcher: null where there is no function.
constexpr auto kByNumber = [] {
  std::array<const DosFunction*, 256> by_number{};
  for (const DosFunction& f : kFunctions) by_number[f.number] = &f;
  return by_number;
}();

}  // namespace

void dos_service(Machine& m, Regs& r, FarPtr) {
  DosState& d = dos_state(m);
  const Regs at_call = r;  // what the program passed, given back when a critical error returns to it
  d.critical_unwind = false;
  if (d.break_checking && r.ah() > 0x0C) check_break(m);
  const DosFunction* f = kByNumber[r.ah()];
  if (f && (d.major << 8 | d.minor) >= f->since) {
    f->handler(m, r);
  } else {
    invalid_function(d, r);
  }
  if (d.critical_unwind) {
    d.critical_unwind = false;
    r = at_call;
    r.set_al(0xFF);
    r.set_carry(true);
  }
}

void dos_terminate(Machine& m, Regs&, FarPtr) { end_process(m, 0); }

void dos_break_exit(Machine& m, Regs&, FarPtr) { end_process(m, 0, ExitType::ctrl_break); }

}  // namespace pc
