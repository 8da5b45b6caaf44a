// Typed calls of the DOS services (interrupt 21h). Texts and buffers given as host pointers are
// copied through the program's transfer area, so DOS and any resident hook see them in the
// machine's memory; file control blocks and the transfer address are machine addresses.
#pragma once

#include <cstdint>

#include "pc/machine/regs.h"

namespace pc {

class Machine;

struct DosVersion {
  uint8_t major;  // 1 for DOS 1 (which answers with AL = 0)
  uint8_t minor;
};
struct DosTime {
  uint8_t hour, minute, second, hundredths;
};
struct DosDate {
  uint16_t year;
  uint8_t month, day, weekday;
};
// ok: carry clear; value: AX (a handle, a byte count) on success, the DOS error code on failure.
struct DosResult {
  bool ok;
  uint16_t value;
};
struct DosSeek {
  bool ok;
  uint32_t position;  // new position on success
  uint16_t error;
};
struct DosSeekWide {
  bool ok;
  uint64_t position;  // new position on success
  uint16_t error;
};
struct FcbRead {
  uint8_t status;   // 0 all read, 1 end of file with nothing read, 2 transfer area too small, 3 partial
  uint16_t count;   // records read
};

DosVersion dos_version(Machine& m);                      // 30h
uint8_t dos_get_drive(Machine& m);                       // 19h, 0 = A
void dos_set_drive(Machine& m, uint8_t drive);           // 0Eh
DosTime dos_get_time(Machine& m);                        // 2Ch
DosDate dos_get_date(Machine& m);                        // 2Ah
FarPtr dos_get_vector(Machine& m, uint8_t n);            // 35h
void dos_set_vector(Machine& m, uint8_t n, FarPtr p);    // 25h

// Handles (3Ch-42h, 56h). Paths are zero-terminated code page 437 strings.
DosResult dos_create(Machine& m, const char* path, uint16_t attributes = 0);
DosResult dos_open(Machine& m, const char* path, uint8_t mode);  // 0 read, 1 write, 2 both
// For the companion tools (this platform's AL bit 3): also a host pipe, terminal or device by
// name, and "-" for the host's standard input (mode 0) or output (mode 1); the handle of such
// a stream has the device bit (80h) in its device information.
DosResult dos_open_stream(Machine& m, const char* path, uint8_t mode);
DosResult dos_close(Machine& m, uint16_t handle);
// Function 68h (DOS 3.30): what was written through the handle is put on the disk.
DosResult dos_commit(Machine& m, uint16_t handle);
DosResult dos_read(Machine& m, uint16_t handle, void* buffer, uint16_t count);
DosResult dos_write(Machine& m, uint16_t handle, const void* data, uint16_t count);
DosSeek dos_seek(Machine& m, uint16_t handle, int32_t offset, uint8_t origin);  // 0 start, 1 here, 2 end
// This platform's wide seek (AL bit 7 of 42h): the 64-bit file pointer of files beyond DOS's 4 GB.
DosSeekWide dos_seek_wide(Machine& m, uint16_t handle, int64_t offset, uint8_t origin);
DosResult dos_delete(Machine& m, const char* path);
DosResult dos_rename(Machine& m, const char* from, const char* to);
// Rename that replaces an existing file named `to` in one step (this platform's AL = 01h of 56h):
// a crash leaves the old file or the new one under that name. The file under `to` afterwards has
// the owner, group, permissions and attributes of the replaced one, or of the file `like` names.
DosResult dos_rename_replacing(Machine& m, const char* from, const char* to, const char* like = nullptr);
// This platform's second name (AL = 04h of 56h): `to` names the file `from` too, nothing copied.
DosResult dos_link(Machine& m, const char* from, const char* to);

DosResult dos_create_new(Machine& m, const char* path, uint16_t attributes = 0);  // 5Bh: fails when it exists
DosResult dos_duplicate(Machine& m, uint16_t handle);                             // 45h
DosResult dos_force_duplicate(Machine& m, uint16_t handle, uint16_t onto);        // 46h
DosResult dos_device_info(Machine& m, uint16_t handle);                           // 44h/00h: the word in value
struct DosFileTime {
  bool ok;
  uint16_t time, date;  // packed as in a directory entry
  uint16_t error;
};
DosFileTime dos_get_file_time(Machine& m, uint16_t handle);                       // 57h/00h
DosResult dos_set_file_time(Machine& m, uint16_t handle, uint16_t time, uint16_t date);  // 57h/01h

// Drives and directories (36h, 39h-3Bh, 43h, 47h, 4Eh/4Fh).
struct DosFreeSpace {
  uint16_t sectors_per_cluster;  // FFFFh: invalid drive
  uint16_t free_clusters, bytes_per_sector, total_clusters;
};
DosFreeSpace dos_free_space(Machine& m, uint8_t drive);    // 0 = current, 1 = A
DosResult dos_make_directory(Machine& m, const char* path);
DosResult dos_remove_directory(Machine& m, const char* path);
DosResult dos_change_directory(Machine& m, const char* path);
// The current directory of a drive (0 = current, 1 = A), without drive and leading "".
DosResult dos_current_directory(Machine& m, uint8_t drive, char (&out)[64]);
DosResult dos_get_attributes(Machine& m, const char* path);                  // value: CX
DosResult dos_set_attributes(Machine& m, const char* path, uint16_t attributes);
// Results land in the transfer area (function 1Ah) as DOS lays them out.
DosResult dos_find_first(Machine& m, const char* pattern, uint16_t attributes);
DosResult dos_find_next(Machine& m);

// Console and printer (01h-0Bh).
void dos_put_char(Machine& m, uint8_t ch);               // 02h
void dos_print_char(Machine& m, uint8_t ch);             // 05h, to the first printer
void dos_direct_output(Machine& m, uint8_t ch);          // 06h, DL = the character
bool dos_direct_input(Machine& m, uint8_t* ch);          // 06h, DL = FFh; false when no key
uint8_t dos_read_key_raw(Machine& m);                    // 07h: no echo, no Ctrl-C check
uint8_t dos_read_key(Machine& m);                        // 08h: no echo, Ctrl-C ends the program
void dos_print_string(Machine& m, const char* text);     // 09h, text ends with '$'
bool dos_key_waiting(Machine& m);                        // 0Bh

// File control blocks (0Fh, 10h, 27h) and the transfer address (1Ah).
void dos_set_dta(Machine& m, FarPtr dta);
uint8_t dos_fcb_open(Machine& m, FarPtr fcb);            // AL: 0 opened, FFh not found
uint8_t dos_fcb_close(Machine& m, FarPtr fcb);
FcbRead dos_fcb_random_block_read(Machine& m, FarPtr fcb, uint16_t records);
// 28h: AL 0 all written, 1 disk full, 2 transfer area too small; no records sets the file size.
FcbRead dos_fcb_random_block_write(Machine& m, FarPtr fcb, uint16_t records);
uint8_t dos_fcb_create(Machine& m, FarPtr fcb);                   // 16h: AL 0 made, FFh not
uint8_t dos_fcb_sequential_read(Machine& m, FarPtr fcb);          // 14h: AL as random block reads
uint8_t dos_fcb_sequential_write(Machine& m, FarPtr fcb);         // 15h
uint8_t dos_fcb_random_read(Machine& m, FarPtr fcb);              // 21h
uint8_t dos_fcb_random_write(Machine& m, FarPtr fcb);             // 22h
uint8_t dos_fcb_file_size(Machine& m, FarPtr fcb);                // 23h: size in records into the random record
void dos_fcb_set_random_record(Machine& m, FarPtr fcb);           // 24h: from the current block and record
struct DosParse {
  uint8_t status;  // 0 no wildcards, 1 wildcards, FFh invalid drive
  FarPtr next;     // the first character after the name
};
// 29h: a file name at `text` into the block at `fcb`; `flags` as AL.
DosParse dos_parse_file_name(Machine& m, FarPtr text, FarPtr fcb, uint8_t flags);

[[noreturn]] void dos_exit(Machine& m, uint8_t code);    // 4Ch (20h under DOS 1)
// 31h (27h under DOS 1): ends the program and keeps `paragraphs` from its prefix on.
[[noreturn]] void dos_keep_resident(Machine& m, uint16_t paragraphs, uint8_t code);

}  // namespace pc
