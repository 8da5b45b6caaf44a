// The host's file system calls behind DOS's files: POSIX, with EINTR taken care of.
#include "pc/dos/files/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "pc/dos/files/host_replace.h"

namespace pc {

namespace {

int error_of(int result) { return result == 0 ? 0 : errno; }

// After an entry changed: a folder that cannot be synced (some file systems refuse) still has
// the change, so the change is not reported as failed.
int synced(int result, const std::string& path) {
  if (result == 0) host_sync_folder(host_folder_of(path));
  return result;
}

void fill_info(const struct stat& st, HostInfo& out) {
  out.directory = S_ISDIR(st.st_mode);
  out.read_only = (st.st_mode & 0222) == 0;
  out.size = static_cast<uint64_t>(st.st_size);
  out.mtime = st.st_mtim.tv_sec;
  out.device = st.st_dev;
  out.inode = st.st_ino;
}

}  // namespace

bool HostEntry::directory() const { return S_ISDIR(mode); }

bool host_read_only(const std::string& path, uint32_t mode) {
  if ((mode & 0222) == 0) return true;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

int host_info(const std::string& path, HostInfo& out) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return errno;
  fill_info(st, out);
  // Permission for this process counts too.
  out.read_only = host_read_only(path, st.st_mode);
  return 0;
}

HostEntry host_entry_of(const struct stat& st) {
  HostEntry e;
  e.mode = st.st_mode;
  e.device = st.st_dev;
  e.inode = st.st_ino;
  e.owner = st.st_uid;
  e.group = st.st_gid;
  return e;
}

int host_entry(const std::string& path, HostEntry& out) {
  out = HostEntry{};
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return errno;
  bool link = S_ISLNK(st.st_mode);
  if (link && stat(path.c_str(), &st) != 0) {
    out.link = true;
    return errno;
  }
  out = host_entry_of(st);
  out.link = link;
  return 0;
}

int host_info(int fd, HostInfo& out) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return errno;
  fill_info(st, out);
  return 0;
}

int host_open(const std::string& path, HostOpen how, bool read_only_new, HostOpened& out, bool streams,
              const HostEntry* known) {
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // non-blocking only until it is known to be a file
  switch (how) {
    case HostOpen::read: flags |= O_RDONLY; break;
    case HostOpen::write: flags |= O_WRONLY; break;
    case HostOpen::both: flags |= O_RDWR; break;
    case HostOpen::create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case HostOpen::create_new:
      // Never an existing name, so never a pipe: it opens without waiting as it is.
      flags = (flags & ~O_NONBLOCK) | O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  // DOS files are plain files: a folder, a pipe or a host device is not one of them (and a pipe
  // must not be opened at all: that may wait for its other end).
  struct stat st{};
  bool special = false;  // st: the name as it is now (zero: not there)
  if (known && !known->link) {
    // Not a link, so not one into /proc: what it is tells it all.
    st.st_mode = known->mode;
    special = known->mode != 0 && !S_ISREG(known->mode) && !S_ISDIR(known->mode);
  } else {
    special = host_is_stream(path, st);
  }
  if (special && streams) {
    // A pipe waits for its other end, as it does for any program that opens one.
    if (how != HostOpen::read && how != HostOpen::write) return EACCES;
    flags &= ~O_NONBLOCK;
  } else if (special || (st.st_mode != 0 && !S_ISREG(st.st_mode))) {
    return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
  }
  int f;
  do {
    f = open(path.c_str(), flags, read_only_new ? 0444 : 0666);
  } while (f < 0 && errno == EINTR);
  if (f < 0) return errno;
  bool described = fstat(f, &st) == 0;
  if (!special) {
    if (!described || !S_ISREG(st.st_mode)) {  // replaced meanwhile
      int e = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
      close(f);
      return e;
    }
    if (flags & O_NONBLOCK)
      fcntl(f, F_SETFL, flags & ~O_NONBLOCK);  // the status flags it was opened with, but blocking
  }
  out = HostOpened{f, special, described ? st.st_dev : 0, described ? st.st_ino : 0,
                   described ? static_cast<uint64_t>(st.st_size) : 0};
  return 0;
}

int host_open(const std::string& path, HostOpen how, bool read_only_new, int& fd) {
  HostOpened opened;
  int e = host_open(path, how, read_only_new, opened);
  if (e == 0) fd = opened.fd;
  return e;
}

int host_close(int fd) {
  // After EINTR the descriptor is gone on Linux: never close it twice.
  int r = close(fd);
  return r == 0 || errno == EINTR ? 0 : errno;
}

int host_sync(int fd) { return error_of(fsync(fd)); }

int host_sync_folder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int e = error_of(fsync(fd));
  close(fd);
  return e;
}

HostStatus host_read(int fd, uint64_t position, uint8_t* out, uint32_t n) {
  HostStatus s;
  while (s.count < n) {
    ssize_t got = pread(fd, out + s.count, n - s.count, static_cast<off_t>(position + s.count));
    if (got < 0) {
      if (errno == EINTR) continue;
      s.error = errno;
      break;
    }
    if (got == 0) break;
    s.count += static_cast<uint32_t>(got);
  }
  return s;
}

namespace {
// What one read call `get()` gives, asked again when a signal came before it read anything.
template <class Get>
HostStatus read_once(Get get) {
  HostStatus s;
  ssize_t got;
  do {
    got = get();
  } while (got < 0 && errno == EINTR);
  if (got < 0) s.error = errno;
  else s.count = static_cast<uint32_t>(got);
  return s;
}

// Writes all n bytes with `put(offset into the data)`, which gives what one write call gives.
template <class Put>
HostStatus write_all(uint32_t n, Put put) {
  HostStatus s;
  while (s.count < n) {
    ssize_t done = put(s.count);
    if (done < 0) {
      if (errno == EINTR) continue;
      s.error = errno;
      break;
    }
    if (done == 0) {
      s.error = ENOSPC;
      break;
    }
    s.count += static_cast<uint32_t>(done);
  }
  return s;
}
}  // namespace

HostStatus host_write(int fd, uint64_t position, const uint8_t* data, uint32_t n) {
  return write_all(n, [&](uint32_t at) { return pwrite(fd, data + at, n - at, static_cast<off_t>(position + at)); });
}

uint64_t host_data_or_hole(int fd, uint64_t from, bool hole, uint64_t size) {
  if (from >= size) return size;
  off_t at = lseek(fd, static_cast<off_t>(from), hole ? SEEK_HOLE : SEEK_DATA);
  if (at < 0) return errno == ENXIO ? size : hole ? size : from;  // ENXIO: no data after `from`
  return std::min(static_cast<uint64_t>(at), size);
}

HostStatus host_read_some(int fd, uint64_t position, uint8_t* out, uint32_t n) {
  return read_once([&] { return pread(fd, out, n, static_cast<off_t>(position)); });
}

HostStatus host_stream_read(int fd, uint8_t* out, uint32_t n) {
  return read_once([&] { return read(fd, out, n); });
}

HostStatus host_stream_write(int fd, const uint8_t* data, uint32_t n) {
  return write_all(n, [&](uint32_t at) { return write(fd, data + at, n - at); });
}

int host_truncate(int fd, uint64_t size) { return error_of(ftruncate(fd, static_cast<off_t>(size))); }

int host_set_mtime(int fd, int64_t mtime) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
  return error_of(futimens(fd, times));
}

int host_list(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  // Read straight from the folder's descriptor: the directory stream's own look at the folder
  // (a stat for its buffer's size) would be one host call more on every name not found.
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  alignas(struct dirent64) char entries[32768];
  for (;;) {
    ssize_t n = getdents64(fd, entries, sizeof entries);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = n < 0 ? errno : 0;
      close(fd);
      if (e) return e;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
      at += entry->d_reclen;
    }
  }
  std::sort(names.begin(), names.end());
  return 0;
}

int host_mkdir(const std::string& path) { return synced(error_of(mkdir(path.c_str(), 0777)), path); }

int host_rmdir(const std::string& path) { return synced(error_of(rmdir(path.c_str())), path); }

int host_unlink(const std::string& path) { return synced(error_of(unlink(path.c_str())), path); }

namespace {
int rename_entry(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace flag: look first.
  struct stat st{};
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return error_of(rename(from.c_str(), to.c_str()));
}
}  // namespace

int host_rename(const std::string& from, const std::string& to, std::vector<std::string>& changed, bool overwrite,
                const std::string& like, const ReplaceEntries& known) {
  if (overwrite) return host_replace(from, to, changed, like, known);
  int e = rename_entry(from, to);
  if (e == 0) {
    changed.push_back(host_folder_of(to));
    if (host_folder_of(from) != host_folder_of(to)) changed.push_back(host_folder_of(from));
  }
  return e;
}

int host_link(const std::string& from, const std::string& to, std::vector<std::string>& changed) {
  struct stat st{};
  if (lstat(from.c_str(), &st) != 0) return errno;
  // Another name of the file would see what is done under the new one; another user's file could
  // be left with a name of this user's.
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid()) return EPERM;
  // The second name stands for a copy that would have been put on the disk: so is the file's
  // data, which another program may have written a moment ago.
  int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  int synced = fdatasync(fd) == 0 ? 0 : errno;
  close(fd);
  if (synced) return synced;
  if (link(from.c_str(), to.c_str()) != 0) return errno == EOPNOTSUPP || errno == EMLINK ? EPERM : errno;
  changed.push_back(host_folder_of(to));
  return 0;
}

int host_set_read_only(const std::string& path, bool read_only) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return errno;
  mode_t mode = st.st_mode & 07777;
  mode = read_only ? (mode & ~0222) : (mode | 0200);
  return error_of(chmod(path.c_str(), mode));
}

int host_space(const std::string& path, uint64_t& total, uint64_t& available) {
  struct statvfs fs{};
  if (statvfs(path.c_str(), &fs) != 0) return errno;
  total = uint64_t{fs.f_blocks} * fs.f_frsize;
  available = uint64_t{fs.f_bavail} * fs.f_frsize;
  return 0;
}

bool host_same_file(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

DosStamp dos_stamp(int64_t mtime) {
  auto t = static_cast<time_t>(mtime);
  struct tm lt{};
  localtime_r(&t, &lt);
  int year = lt.tm_year + 1900;
  if (year < 1980) return {0, (1 << 5) | 1};  // 1 January 1980, midnight
  if (year > 2107) return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  DosStamp s;
  s.time = static_cast<uint16_t>(lt.tm_hour << 11 | lt.tm_min << 5 | lt.tm_sec / 2);
  s.date = static_cast<uint16_t>((year - 1980) << 9 | (lt.tm_mon + 1) << 5 | lt.tm_mday);
  return s;
}

int64_t host_time(DosStamp stamp) {
  struct tm lt{};
  lt.tm_year = (stamp.date >> 9) + 80;
  lt.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  lt.tm_mday = stamp.date & 0x1F;
  lt.tm_hour = stamp.time >> 11;
  lt.tm_min = (stamp.time >> 5) & 0x3F;
  lt.tm_sec = (stamp.time & 0x1F) * 2;
  lt.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&lt));
}

std::string host_folder_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string host_leaf_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pc
