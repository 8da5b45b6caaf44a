// Inside DOS's file services: what the groups of interrupt 21h functions share (reading names
// from memory, opening and moving file data, devices).
#pragma once

#include "pc/service_header.h"

#include <cstdint>
#include <memory>
#include <string>

#include "pc/dos/files/dos_files.h"
#include "pc/dos/files/dos_paths.h"
#include "pc/machine/regs.h"

namespace pc {

// DOS error codes the file functions answer with (AX with carry set).
namespace dos_error {
inline constexpr uint16_t kInvalidFunction = 1;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kInvalidAccess = 12;
inline constexpr uint16_t kInvalidDrive = 15;
inline constexpr uint16_t kCurrentDirectory = 16;
inline constexpr uint16_t kNotSameDevice = 17;
inline constexpr uint16_t kNoMoreFiles = 18;
inline constexpr uint16_t kSeekError = 25;
inline constexpr uint16_t kFileExists = 80;
}  // namespace dos_error

// Attribute bits of a directory entry.
namespace file_attribute {
inline constexpr uint8_t kReadOnly = 0x01, kVolumeLabel = 0x08, kDirectory = 0x10, kArchive = 0x20, kDevice = 0x40;
}  // namespace file_attribute

// --- registers and memory --------------------------------------------------------------------
inline void fail_with(Regs& r, uint16_t error) {
  r.ax = error;
  r.set_carry(true);
}
// Sets AX and carry for an access that failed; true when the call ends there (failed or
// unwound), false when it counts as done (ignored: with nothing moved).
inline bool report_failure(Regs& r, const AccessResult& a) {
  switch (a.result) {
    case Attempt::done:
    case Attempt::ignored: return false;  // done, with what was moved (nothing when ignored)
    case Attempt::failed: fail_with(r, a.error); return true;
    case Attempt::unwound: return true;  // the dispatcher gives the program its registers back
  }
  return true;
}
// A zero-terminated name at `p` (at most 128 bytes with its terminator); false when it has none.
bool read_name(Machine& m, FarPtr p, std::string& out);
// Reads and takes apart the path at `p`; false (AX and carry set: path not found) when it is
// none.
bool take_path(DosFiles& d, Regs& r, FarPtr p, bool wildcards, DosPath& out);
// The same address with the smallest offset, as DOS addresses a buffer that crosses 64 KB.
constexpr FarPtr normalized(FarPtr p) {
  return {static_cast<uint16_t>(p.seg + (p.off >> 4)), static_cast<uint16_t>(p.off & 0x0F)};
}

// --- opening and file data, for handles and file control blocks alike (dos_file_io.cpp) ------
enum class OpenHow : uint8_t { open, create, create_new };
struct OpenOutcome {
  AccessResult access;
  std::shared_ptr<OpenFile> file;  // set when access.result is done
};
// Opens or creates the file (or device) a DOS path names. `mode` 0 read, 1 write, 2 both;
// `attributes` as function 3Ch takes them (read-only is kept).
// `streams`: a host pipe, terminal or device under the name opens too (kOpenHostStream).
OpenOutcome open_path(DosFiles& d, const DosPath& path, OpenHow how, uint8_t mode, uint8_t attributes,
                      bool streams = false);
// Reads or writes at `position`; a file's position is the caller's to move.
AccessResult read_file(DosFiles& d, OpenFile& f, uint64_t position, uint8_t* out, uint32_t n);
AccessResult write_file(DosFiles& d, OpenFile& f, uint64_t position, const uint8_t* data, uint32_t n);
// Cuts or extends the file to `size`, as a write of nothing does.
AccessResult set_file_size(DosFiles& d, OpenFile& f, uint64_t size);
// Writes out what the file's buffer gathered; a failure is kept in `write_error` for the calls
// that report it (later writes, the commit, the close).
AccessResult flush_writes(DosFiles& d, OpenFile& f);
// The file's length; a device's is 0. DOS's own functions see at most 4 GB - 1 byte
// (`file_size`); the wide seek sees the host's whole length (`file_length`).
uint64_t file_length(const OpenFile& f);
uint32_t file_size(const OpenFile& f);
// Looks a DOS path up on its drive; the access fails as DOS's would.
AccessResult locate(DosFiles& d, const DosPath& path, HostAccess kind, HostPath& out);

// --- character devices (dos_devices.cpp) -----------------------------------------------------
uint32_t device_read(DosFiles& d, OpenFile& f, uint8_t* out, uint32_t n);
AccessResult device_write(DosFiles& d, OpenFile& f, const uint8_t* data, uint32_t n);
// The device information word of function 44h/00h.
uint16_t device_information(DosFiles& d, const OpenFile& f);
std::shared_ptr<OpenFile> open_device(Device device, uint8_t mode);

}  // namespace pc
