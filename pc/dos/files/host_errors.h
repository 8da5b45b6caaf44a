// What a failing host file call means to a DOS program: a DOS error code, a critical error that
// DOS raises through interrupt 24h first, or (a full disk) a write that just comes back short.
// One table serves every drive, whether a test or the Linux console runs the program.
#pragma once

#include "pc/service_header.h"

#include <cstdint>

namespace pc {

// What DOS was doing when the host call failed.
enum class HostAccess : uint8_t {
  lookup,  // finding a name or reading a directory
  change,  // creating, deleting or renaming an entry, making or removing a directory
  read,    // reading file data
  write,   // writing file data
};

inline constexpr uint8_t kNoCritical = 0xFF;

// Critical-error codes as DOS numbers them (DI at interrupt 24h).
namespace critical {
inline constexpr uint8_t kWriteProtected = 0x00;
inline constexpr uint8_t kNotReady = 0x02;
inline constexpr uint8_t kWriteFault = 0x0A;
inline constexpr uint8_t kReadFault = 0x0B;
}  // namespace critical

// When the program's handler answers "fail", the call fails with this DOS error code.
constexpr uint16_t error_after_fail(uint8_t critical_code) { return static_cast<uint16_t>(19 + critical_code); }

struct DosError {
  uint16_t code = 0;                // DOS error code the call fails with
  uint8_t critical = kNoCritical;   // else the critical-error code raised first (then `code` is
                                    // what the "fail" answer gives)
  bool short_write = false;         // no error at all: the write transfers less
};

// `on_path`: the error concerns a directory on the way to the name, not the name itself.
DosError dos_error_for(int host_errno, HostAccess access, bool on_path = false);

}  // namespace pc
