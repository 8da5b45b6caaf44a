// The one table of host errors as DOS reports them.
#include "pc/dos/files/host_errors.h"

#include <cerrno>

namespace pc {

namespace {

constexpr uint8_t kNone = kNoCritical;

struct Row {
  int host;                 // errno
  uint16_t error;           // DOS error for the name itself
  uint16_t path_error;      // DOS error when a directory on the way is at fault
  uint8_t critical_read;    // critical error on lookups and reads, or kNone
  uint8_t critical_write;   // critical error on changes and writes, or kNone
  bool short_write;         // a data write comes back short instead
};

// A full disk is no error for data (the write is short) and "access denied" for a directory
// entry that cannot be made, as DOS answers when a directory is full.
constexpr Row kTable[] = {
    // errno        error path  critical read           critical write              short write
    {ENOENT, 2, 3, kNone, kNone, false},
    {ENOTDIR, 3, 3, kNone, kNone, false},
    {ENAMETOOLONG, 3, 3, kNone, kNone, false},
    {ELOOP, 3, 3, kNone, kNone, false},
    {EACCES, 5, 5, kNone, kNone, false},
    {EPERM, 5, 5, kNone, kNone, false},
    {ETXTBSY, 5, 5, kNone, kNone, false},
    {EISDIR, 5, 5, kNone, kNone, false},
    {ENOTEMPTY, 5, 5, kNone, kNone, false},
    {EBUSY, 5, 5, kNone, kNone, false},
    {EINVAL, 5, 5, kNone, kNone, false},
    {EMFILE, 4, 4, kNone, kNone, false},
    {ENFILE, 4, 4, kNone, kNone, false},
    {EBADF, 6, 6, kNone, kNone, false},
    {EXDEV, 17, 17, kNone, kNone, false},
    {EEXIST, 80, 80, kNone, kNone, false},
    {ENOSPC, 5, 5, kNone, kNone, true},
    {EDQUOT, 5, 5, kNone, kNone, true},
    {EFBIG, 5, 5, kNone, kNone, true},
    {EROFS, 5, 5, kNone, critical::kWriteProtected, false},
    {EIO, 5, 5, critical::kReadFault, critical::kWriteFault, false},
    {ENXIO, 5, 5, critical::kNotReady, critical::kNotReady, false},
    {ENOMEDIUM, 5, 5, critical::kNotReady, critical::kNotReady, false},
    {ENODEV, 5, 5, critical::kNotReady, critical::kNotReady, false},
};

constexpr uint16_t kGeneralFailure = 31;  // any host error the table does not know

}  // namespace

DosError dos_error_for(int host_errno, HostAccess access, bool on_path) {
  bool writing = access == HostAccess::change || access == HostAccess::write;
  for (const Row& row : kTable) {
    if (row.host != host_errno) continue;
    uint8_t crit = writing ? row.critical_write : row.critical_read;
    if (crit != kNone) return {error_after_fail(crit), crit, false};
    if (row.short_write && access == HostAccess::write) return {0, kNone, true};
    return {on_path ? row.path_error : row.error, kNone, false};
  }
  return {kGeneralFailure, kNone, false};
}

}  // namespace pc
