// The host's file system as DOS needs it. Every call gives back the host's error number (0 when
// it worked) and nothing else; what the number means to DOS is decided in host_errors.
#pragma once

#include "pc/service_header.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct HostStatus {
  int error = 0;           // errno, 0 = done
  uint32_t count = 0;      // bytes moved
  bool on_path = false;    // the error concerns a directory on the way, not the name itself
  bool ok() const { return error == 0; }
};

struct HostInfo {
  bool directory = false;
  bool read_only = false;  // the file carries no write permission (DOS's read-only attribute)
  uint64_t size = 0;
  int64_t mtime = 0;       // seconds since the epoch
  uint64_t device = 0, inode = 0;  // which file it is, whatever name it was opened by
};

enum class HostOpen : uint8_t {
  read,
  write,
  both,
  create,      // read and write, emptied or made
  create_new,  // read and write, made; fails when the name exists
};

// Date and time of a directory entry as DOS packs them.
struct DosStamp {
  uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
};

// What one look at a name tells: what it leads to, and whether it is a symbolic link. A name
// that leads nowhere (also a link to nothing) is not there.
struct HostEntry {
  uint32_t mode = 0;               // st_mode of what the name leads to; 0: nothing is there
  bool link = false;               // the name itself is a symbolic link
  uint64_t device = 0, inode = 0;  // which file it is
  uint32_t owner = 0, group = 0;
  bool directory() const;
  // True when both name one file or folder.
  bool same_file(const HostEntry& other) const {
    return mode != 0 && other.mode != 0 && device == other.device && inode == other.inode;
  }
};

int host_info(const std::string& path, HostInfo& out);
int host_info(int fd, HostInfo& out);
// Whether something is at `path` (0, else the error), and what: one look (two behind a link),
// for finding a path's way and opening what was found without looking again.
int host_entry(const std::string& path, HostEntry& out);
// DOS's read-only attribute of what is at `path`, whose st_mode is `mode`: no write permission,
// or none for this process. A read-only file system is the medium's state, not the file's.
bool host_read_only(const std::string& path, uint32_t mode);

// A file opened by host_open.
struct HostOpened {
  int fd = -1;
  bool stream = false;             // a pipe, terminal or device (see host_open's `streams`)
  uint64_t device = 0, inode = 0;  // which file it is, whatever name it was opened by
  uint64_t size = 0;               // its size as it was opened
};
// `read_only_new`: a file made by the call carries no write permission. Only plain files open,
// unless `streams`: then also a pipe, a terminal or a device, or a name that leads to one of
// the process's own descriptors (/dev/stdout), which `stream` then tells; they are read and
// written in order with host_stream_read and host_stream_write. `known`: what host_entry said
// of the name just before (mode 0: not there), so that it is not looked at again.
int host_open(const std::string& path, HostOpen how, bool read_only_new, HostOpened& out, bool streams = false,
              const HostEntry* known = nullptr);
// The same, for a plain file alone.
int host_open(const std::string& path, HostOpen how, bool read_only_new, int& fd);
int host_close(int fd);
// Puts the file's data on the disk, as DOS does when it closes a file it wrote.
int host_sync(int fd);
// Puts the folder's entries on the disk.
int host_sync_folder(const std::string& folder);
HostStatus host_read(int fd, uint64_t position, uint8_t* out, uint32_t n);
// What one read gives (fewer bytes than asked near the end of the file), for reading ahead.
HostStatus host_read_some(int fd, uint64_t position, uint8_t* out, uint32_t n);
HostStatus host_write(int fd, uint64_t position, const uint8_t* data, uint32_t n);
// The first byte of data (or, with `hole`, of a hole) at or after `from` in a file of `size`
// bytes: `size` when there is none before it. Where the host cannot tell, everything is data.
uint64_t host_data_or_hole(int fd, uint64_t from, bool hole, uint64_t size);
HostStatus host_stream_read(int fd, uint8_t* out, uint32_t n);  // what is there, at least 1 byte unless at the end
HostStatus host_stream_write(int fd, const uint8_t* data, uint32_t n);
int host_truncate(int fd, uint64_t size);
int host_set_mtime(int fd, int64_t mtime);
// The names in a folder (without "." and ".."), sorted by their bytes.
int host_list(const std::string& folder, std::vector<std::string>& names);
// Entry changes reach the disk before these return, as DOS writes a directory at once.
int host_mkdir(const std::string& path);
int host_rmdir(const std::string& path);
int host_unlink(const std::string& path);
// What host_entry said of a replacing rename's names just before, so that the rename need not
// look again; a name without one is looked at.
struct ReplaceEntries {
  const HostEntry* from = nullptr;
  const HostEntry* to = nullptr;
  const HostEntry* like = nullptr;
};
// Never replaces an existing `to`, unless `overwrite`: `to` names the file `from` in other letter
// case (on a host folder that does not tell case apart), or is a file to be replaced in one step,
// as host_replace does it (`like`: the file whose identity the new one takes, see there). The
// folders whose entries changed are added to `changed`, for the caller to put on the disk.
int host_rename(const std::string& from, const std::string& to, std::vector<std::string>& changed,
                bool overwrite = false, const std::string& like = {}, const ReplaceEntries& known = {});
// Gives the plain file at `from` the second name `to`, which must be free. Only a file of this
// user's own with no other name, and not a symbolic link (EPERM otherwise, and where the file
// system keeps no second names). The folder of `to` is added to `changed`.
int host_link(const std::string& from, const std::string& to, std::vector<std::string>& changed);
int host_set_read_only(const std::string& path, bool read_only);
// Sizes in bytes of the file system that holds `path`.
int host_space(const std::string& path, uint64_t& total, uint64_t& available);
// True when both paths name one file or folder.
bool host_same_file(const std::string& a, const std::string& b);
// The folder a host path names its entry in ("." for a bare name, "/" for an entry of the root),
// and the entry's own name.
std::string host_folder_of(const std::string& path);
std::string host_leaf_of(const std::string& path);

// Local time, as a PC's clock keeps it; times outside DOS's range 1980-2107 are clipped.
DosStamp dos_stamp(int64_t mtime);
int64_t host_time(DosStamp stamp);

}  // namespace pc
