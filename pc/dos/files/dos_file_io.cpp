// Opening files by their DOS names and moving their data, the same for handles and for file
// control blocks: devices by name, read-only files, write-protected media.
#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "pc/dos/files/dos_file_services.h"

namespace pc {

namespace {

using namespace dos_error;

constexpr uint64_t kLargestFile = 0xFFFFFFFF;  // DOS's sizes and positions are 32 bits
constexpr uint64_t kLargestHostFile = INT64_MAX;  // the host's offsets are signed 64 bits

HostOpen host_mode(uint8_t mode) { return mode == 0 ? HostOpen::read : mode == 1 ? HostOpen::write : HostOpen::both; }

// `where`: the file as the lookup found it just before.
HostStatus open_existing(const HostPath& where, uint8_t mode, bool streams, OpenFile& f, HostOpened& opened) {
  const std::string path = where.full();
  if (where.entry.directory()) return {EISDIR};
  if (mode != 0 && host_read_only(path, where.entry.mode)) return {EACCES};
  int e = host_open(path, host_mode(mode), false, opened, streams, &where.entry);
  if (e == EROFS && mode != 0) {
    // DOS opens a file on a write-protected diskette; the first write fails.
    e = host_open(path, HostOpen::read, false, opened, false, &where.entry);
    f.write_protected = e == 0;
  }
  return {e};
}

HostStatus create_file(const HostPath& where, OpenHow how, bool read_only, HostOpened& opened) {
  const std::string path = where.full();
  if (where.exists && (where.entry.directory() || host_read_only(path, where.entry.mode))) return {EACCES};
  HostOpen mode = how == OpenHow::create_new ? HostOpen::create_new : HostOpen::create;
  return {host_open(path, mode, read_only, opened, false, &where.entry)};
}

}  // namespace

AccessResult locate(DosFiles& d, const DosPath& path, HostAccess kind, HostPath& out) {
  const Drive& drive = d.drives().at(path.drive);
  return d.access(path.drive, kind, DiskArea::directory, [&] { return find_host_path(drive, path, out); });
}

OpenOutcome open_path(DosFiles& d, const DosPath& path, OpenHow how, uint8_t mode, uint8_t attributes, bool streams) {
  if (Device dev = device_named(path.leaf); dev != Device::none) {
    // A device needs no disk, but a folder named before it must exist.
    if (path.names_directory) {
      DosPath folder = path;
      folder.leaf.clear();
      HostPath where;
      AccessResult a = locate(d, folder, HostAccess::lookup, where);
      if (a.result != Attempt::done) return {a, nullptr};
    }
    return {{}, open_device(dev, mode)};
  }
  if (path.leaf.empty()) return {{Attempt::failed, kAccessDenied, 0}, nullptr};
  HostPath where;
  AccessResult a = locate(d, path, HostAccess::lookup, where);
  if (a.result != Attempt::done) return {a, nullptr};
  if (how == OpenHow::open && !where.exists && path.name_alone && !d.data_folder().empty()) {
    HostPath data;
    Drive folder{d.data_folder(), "", DriveFault::none};
    DosPath name{path.drive, {}, path.leaf, false, true};
    if (find_host_path(folder, name, data).error == 0 && data.exists) {
      where = data;
      mode = 0;  // the program's data is read, never changed
    }
  }
  auto f = std::make_shared<OpenFile>();
  f->drive = path.drive;
  f->access = mode;
  f->folder = where.folder;
  f->to_commit = how != OpenHow::open;
  HostOpened opened;
  if (how == OpenHow::open) {
    if (!where.exists) return {{Attempt::failed, kFileNotFound, 0}, nullptr};
    a = d.access(path.drive, HostAccess::lookup, DiskArea::directory,
                 [&] { return open_existing(where, mode & 0x07, streams, *f, opened); });
  } else {
    if (where.exists && how == OpenHow::create_new) return {{Attempt::failed, kFileExists, 0}, nullptr};
    a = d.access(path.drive, HostAccess::change, DiskArea::directory,
                 [&] { return create_file(where, how, attributes & 0x01, opened); });
  }
  if (a.result != Attempt::done) return {a, nullptr};
  f->fd = opened.fd;
  f->stream = opened.stream;
  f->device = opened.device;
  f->inode = opened.inode;
  f->buffer.fit_file(opened.size);
  d.files().for_each_file([&](OpenFile& other) {
    if (f->same_file(other)) f->shares_host_file = other.shares_host_file = true;
  });
  return {a, f};
}

namespace {

// One host write of the program's bytes, through the critical-error path.
AccessResult write_through(DosFiles& d, OpenFile& f, uint64_t position, const uint8_t* data, uint32_t n) {
  AccessResult a = d.access(f.drive, HostAccess::write, DiskArea::data, [&] {
    if (f.write_protected) return HostStatus{EROFS};
    return f.stream ? host_stream_write(f.fd, data, n) : host_write(f.fd, position, data, n);
  });
  if (a.result == Attempt::done && a.count) f.written = f.to_commit = !f.stream;
  return a;
}

// Writes gathered under the other entries of a shared file go out, and their read-ahead is let go.
AccessResult settle_other_entries(DosFiles& d, OpenFile& f) {
  AccessResult last;
  d.files().for_each_file([&](OpenFile& other) {
    if (!f.same_file(other)) return;
    AccessResult a = flush_writes(d, other);
    if (a.result == Attempt::unwound) last = a;
    other.buffer.clear();
  });
  return last;
}

// The read-ahead of every entry of this file is out of date once it is written, and writes
// gathered under another entry of it go first, in the order the program made them. Short, as
// every write passes here: a file open once has no other entries to look at.
inline AccessResult before_changing(DosFiles& d, OpenFile& f) {
  if (!f.buffer.holds_writes()) f.buffer.clear();
  if (!f.shares_host_file) return {};
  return settle_other_entries(d, f);
}

// Faults that a write must meet at once, as the program's own call, rather than later.
bool writes_through(DosFiles& d, const OpenFile& f, uint32_t n) {
  return f.write_protected || d.drives().at(f.drive).fault != DriveFault::none || n >= FileBuffer::kSize;
}

}  // namespace

AccessResult flush_writes(DosFiles& d, OpenFile& f) {
  if (!f.buffer.holds_writes() || f.fd < 0) return {};
  // Taken out of the buffer before the write: a critical-error handler may use the file again.
  uint64_t at = f.buffer.start();
  FileBuffer::Bytes bytes = f.buffer.take();
  AccessResult a = write_through(d, f, at, bytes.data(), static_cast<uint32_t>(bytes.size()));
  // The program was told these bytes were written: a failure now is reported by later calls.
  if (a.result == Attempt::failed) f.write_error = a.error;
  if (a.result == Attempt::done && a.count < bytes.size()) f.write_error = kAccessDenied;  // the disk is full
  return a;
}

AccessResult read_file(DosFiles& d, OpenFile& f, uint64_t position, uint8_t* out, uint32_t n) {
  if (!f.is_file()) return {Attempt::done, 0, device_read(d, f, out, n)};
  // A stream is read in order, what is there now: nothing is read ahead.
  if (f.stream)
    return d.access(f.drive, HostAccess::read, DiskArea::data, [&] { return host_stream_read(f.fd, out, n); });
  // What was written to this file under any entry is read back as written.
  AccessResult w = flush_writes(d, f);
  if (f.shares_host_file) {
    d.files().for_each_file([&](OpenFile& other) {
      if (f.same_file(other) && other.buffer.holds_writes()) {
        AccessResult a = flush_writes(d, other);
        if (a.result == Attempt::unwound) w = a;
      }
    });
  }
  if (w.result == Attempt::unwound) return w;
  uint32_t held = f.buffer.copy_out(position, out, n);
  if (held == n) return {Attempt::done, 0, n};
  position += held;
  out += held;
  n -= held;
  AccessResult a;
  if (n >= FileBuffer::kSize) {
    a = d.access(f.drive, HostAccess::read, DiskArea::data, [&] { return host_read(f.fd, position, out, n); });
  } else {
    a = d.access(f.drive, HostAccess::read, DiskArea::data,
                 [&] { return host_read_some(f.fd, position, f.buffer.read_area(position), f.buffer.capacity()); });
    if (a.result == Attempt::done) {
      f.buffer.filled(a.count);
      a.count = f.buffer.copy_out(position, out, n);
    } else {
      f.buffer.clear();
    }
  }
  if (a.result == Attempt::done) a.count += held;
  return a;
}

AccessResult write_file(DosFiles& d, OpenFile& f, uint64_t position, const uint8_t* data, uint32_t n) {
  if (!f.is_file()) return device_write(d, f, data, n);
  if (f.stream) return write_through(d, f, position, data, n);  // a pipe's reader sees each write at once
  // A write that starts within DOS's 4 GB grows the file to 4 GB - 1 byte at most (a larger file
  // it writes whole); one from beyond, where only the wide seek leads, to the host's largest size.
  if (position + n > kLargestFile) {
    const uint64_t limit = position <= kLargestFile ? std::max(kLargestFile, file_length(f)) : kLargestHostFile;
    n = static_cast<uint32_t>(std::min<uint64_t>(n, limit - position));
  }
  if (AccessResult a = before_changing(d, f); a.result == Attempt::unwound) return a;
  if (f.write_error) return {Attempt::failed, f.write_error, 0};
  if (writes_through(d, f, n)) {
    if (AccessResult a = flush_writes(d, f); a.result == Attempt::unwound) return a;
    if (f.write_error) return {Attempt::failed, f.write_error, 0};
    return write_through(d, f, position, data, n);
  }
  if (!f.buffer.gather(position, data, n)) {
    if (AccessResult a = flush_writes(d, f); a.result == Attempt::unwound) return a;
    if (f.write_error) return {Attempt::failed, f.write_error, 0};
    f.buffer.gather(position, data, n);  // the start of a new run
  }
  if (n) f.written = f.to_commit = true;
  return {Attempt::done, 0, n};
}

AccessResult set_file_size(DosFiles& d, OpenFile& f, uint64_t size) {
  if (!f.is_file() || f.stream) return {};
  if (AccessResult a = before_changing(d, f); a.result == Attempt::unwound) return a;
  if (AccessResult a = flush_writes(d, f); a.result == Attempt::unwound) return a;
  AccessResult a = d.access(f.drive, HostAccess::write, DiskArea::data, [&] {
    if (f.write_protected) return HostStatus{EROFS};
    return HostStatus{host_truncate(f.fd, size)};
  });
  if (a.result == Attempt::done) f.written = f.to_commit = true;
  return a;
}

uint64_t file_length(const OpenFile& f) {
  HostInfo info;
  if (!f.is_file() || f.stream || host_info(f.fd, info) != 0) return 0;
  uint64_t size = info.size;
  if (f.buffer.holds_writes()) size = std::max(size, f.buffer.end());  // writes not yet made count
  return size;
}

uint32_t file_size(const OpenFile& f) { return static_cast<uint32_t>(std::min(file_length(f), kLargestFile)); }

}  // namespace pc
