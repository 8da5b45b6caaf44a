// This platform's extensions of DOS functions, in register bits DOS leaves unused: the calls set
// them, DOS's file functions answer them.
#pragma once

#include <cstdint>

namespace pc {

// AL of function 56h (rename) asking this platform to replace an existing file under the new name
// in one step; DOS itself leaves AL unused and refuses an existing name.
inline constexpr uint8_t kRenameReplacing = 0x01;
// The same, the new file taking the owner, group, permissions and attributes of the file named at
// DS:SI (a backup those of the file it is a copy of) instead of the replaced file's.
inline constexpr uint8_t kRenameReplacingLike = 0x02;
// The same function giving the file a second name instead of moving it: afterwards both names
// name the one file, its data put on the disk first, so nothing is copied. Only a
// plain file of the user's own that may be changed and has no other name, named without a
// symbolic link, gets one (else error 5, as where the file system keeps no second names; 17 on
// another drive's folder); the new name must be free (80).
inline constexpr uint8_t kRenameLinking = 0x04;

// AL bit 3 of function 3Dh (open), which DOS reserves: this platform's companion tools, as Linux
// tools do, may open a host pipe, terminal or device by its name, and "-" as the host's standard
// input (reading) or output (writing). Such a handle is a character device to the program.
inline constexpr uint8_t kOpenHostStream = 0x08;

// AL bit 7 of function 42h (move the file pointer), which DOS leaves unused: this platform's wide
// seek, for files larger than DOS's 4 GB. The signed 64-bit offset is SI:DI:CX:DX (SI the highest
// word), the origin AL's low bits as DOS takes them; the new position comes back in SI:DI:DX:AX.
inline constexpr uint8_t kSeekWide = 0x80;
// Origins of the wide seek beyond DOS's three, numbered as Linux's lseek numbers them: to the
// first byte of data, or the first byte of a hole, at or after the offset (counted from the
// start). Holes read as zeros; the end of the file counts as a hole, so past the last data both
// lead to the end, and on a file system that keeps no holes the data goes on to the end. A search
// through a sparse file skips what it would only read as zeros.
inline constexpr uint8_t kSeekData = 3, kSeekHole = 4;

}  // namespace pc
