// The update-in-place write of a program file, with the replace-by-rename path for a running
// program. Every host step runs through DOS's drive access, so injected faults and host errors
// become the same DOS and critical errors as the handle functions give.
#include "pc/calls/program_file_patch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/dos/files/dos_file_services.h"
#include "pc/dos/installed_dos.h"
#include "pc/dos/files/host_copy_folder.h"
#include "pc/dos/files/host_replace.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

constexpr uint32_t kCopyPiece = 1u << 20;

bool done(const AccessResult& a) { return a.result == Attempt::done; }

class HostFd {
 public:
  HostFd() = default;
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  ~HostFd() { reset(); }
  int& get() { return fd_; }
  int value() const { return fd_; }
  void reset() {
    if (fd_ >= 0) host_close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Owner, group, permission bits and extended attributes of `from` onto `to`; a copy that could
// not keep them would change the file, so it is refused.
int keep_identity(int from, int to) {
  int e = host_keep_identity(from, to);
  return e == EPERM ? EACCES : e;
}

bool reads_back(DosFiles& d, int drive, int fd, uint64_t position, const uint8_t* data, uint32_t count) {
  std::vector<uint8_t> back(count);
  AccessResult a = d.access(drive, HostAccess::read, DiskArea::data,
                            [&] { return host_read(fd, position, back.data(), count); });
  return done(a) && a.count == count && std::equal(back.begin(), back.end(), data);
}

struct Target {
  int drive = 0;
  HostPath where;
  uint64_t position = 0;
  const uint8_t* data = nullptr;
  uint32_t count = 0;
  std::string maker;  // marks the patched copy's name as the maker's
};

bool write_in_place(DosFiles& d, const Target& t, int fd, bool write_protected) {
  AccessResult a = d.access(t.drive, HostAccess::write, DiskArea::data, [&] {
    if (write_protected) return HostStatus{EROFS};
    return host_write(fd, t.position, t.data, t.count);
  });
  if (!done(a) || a.count != t.count) return false;
  a = d.access(t.drive, HostAccess::write, DiskArea::data, [&] { return HostStatus{host_sync(fd)}; });
  return done(a) && reads_back(d, t.drive, fd, t.position, t.data, t.count);
}

// The patched copy: made beside the file (so that the rename stays on one file system) with the
// file's identity, before any data moves.
class PatchedCopy {
 public:
  PatchedCopy(DosFiles& d, const Target& t) : d_(d), t_(t) {}
  PatchedCopy(const PatchedCopy&) = delete;
  PatchedCopy& operator=(const PatchedCopy&) = delete;
  ~PatchedCopy() {
    fd_.reset();
    if (!path_.empty()) host_unlink(path_);  // not renamed: the original stays as it was
  }

  // The copy goes beside the file itself: behind a link, beside the file the link names.
  bool make(int original) {
    AccessResult a = d_.access(t_.drive, HostAccess::change, DiskArea::directory, [&] {
      if (int e = host_final_name(t_.where.full(), file_)) return HostStatus{e};
      const std::string folder = host_folder_of(file_), leaf = host_leaf_of(file_);
      folder_.take(folder, leaf, t_.maker);
      std::string path;
      if (int e = folder_.create_copy(path, fd_.get())) return HostStatus{e};
      path_ = path;
      return HostStatus{keep_identity(original, fd_.value())};
    });
    return done(a);
  }

  bool fill(int original) {
    std::vector<uint8_t> piece(kCopyPiece);
    for (uint64_t at = 0;; at += kCopyPiece) {
      AccessResult r = d_.access(t_.drive, HostAccess::read, DiskArea::data,
                                 [&] { return host_read(original, at, piece.data(), kCopyPiece); });
      if (!done(r)) return false;
      if (r.count == 0) break;
      if (!write(at, piece.data(), r.count)) return false;
      if (r.count < kCopyPiece) break;
    }
    if (!write(t_.position, t_.data, t_.count)) return false;
    AccessResult a = d_.access(t_.drive, HostAccess::write, DiskArea::data,
                               [&] { return HostStatus{host_sync(fd_.value())}; });
    if (!done(a)) return false;
    HostInfo copy, source;
    if (host_info(fd_.value(), copy) || host_info(original, source)) return false;
    uint64_t expected = std::max<uint64_t>(source.size, t_.position + t_.count);
    return copy.size == expected && reads_back(d_, t_.drive, fd_.value(), t_.position, t_.data, t_.count);
  }

  // Renames the copy over the file and puts the folder on the disk; then reads the file as it
  // now is.
  bool replace() {
    AccessResult a = d_.access(t_.drive, HostAccess::change, DiskArea::directory, [&] {
      if (std::rename(path_.c_str(), file_.c_str()) != 0) return HostStatus{errno};
      path_.clear();
      return HostStatus{host_sync_folder(host_folder_of(file_))};
    });
    fd_.reset();
    if (!done(a)) return false;
    HostFd check;
    if (host_open(file_, HostOpen::read, false, check.get())) return false;
    return reads_back(d_, t_.drive, check.value(), t_.position, t_.data, t_.count);
  }

 private:
  bool write(uint64_t at, const uint8_t* bytes, uint32_t n) {
    AccessResult a = d_.access(t_.drive, HostAccess::write, DiskArea::data,
                               [&] { return host_write(fd_.value(), at, bytes, n); });
    return done(a) && a.count == n;
  }

  DosFiles& d_;
  const Target& t_;
  HostCopyFolder folder_;  // held while the copy is written
  HostFd fd_;
  std::string file_;  // the file replaced: the program file, or what its link names
  std::string path_;  // the copy, while it has not replaced the file
};

FilePatch finished(Machine& m, FilePatch result) {
  // No dispatcher runs around this call to take the handler's jump back to the program.
  dos_state(m).critical_unwind = false;
  return result;
}

}  // namespace

FilePatch patch_file(Machine& m, const char* name, uint64_t position, const uint8_t* data, uint32_t count,
                     const char* maker) {
  DosFiles& d = dos_files(m);
  Target t;
  t.maker = maker;
  t.position = position;
  t.data = data;
  t.count = count;
  DosPath path;
  if (parse_dos_path(name, d.drives(), false, path) != PathSyntax::ok || path.leaf.empty() ||
      device_named(path.leaf) != Device::none)
    return {};
  t.drive = path.drive;
  if (!done(locate(d, path, HostAccess::lookup, t.where)) || !t.where.exists) return finished(m, {});

  const std::string file = t.where.full();
  HostFd fd;
  bool running = false, write_protected = false;
  AccessResult a = d.access(t.drive, HostAccess::lookup, DiskArea::directory, [&] {
    HostInfo info;
    if (int e = host_info(file, info)) return HostStatus{e};
    if (info.directory || info.read_only) return HostStatus{EACCES};
    int e = host_open(file, HostOpen::both, false, fd.get());
    if (e == ETXTBSY || e == EROFS) {
      running = e == ETXTBSY;
      write_protected = e == EROFS;  // the first write fails, as on a write-protected diskette
      e = host_open(file, HostOpen::read, false, fd.get());
    }
    return HostStatus{e};
  });
  if (!done(a)) return finished(m, {});
  if (!running) return finished(m, {true, write_in_place(d, t, fd.value(), write_protected)});

  PatchedCopy copy(d, t);
  if (!copy.make(fd.value())) return finished(m, {});
  return finished(m, {true, copy.fill(fd.value()) && copy.replace()});
}

}  // namespace pc
