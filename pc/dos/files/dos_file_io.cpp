// Opening files by their DOS names and moving their data, the same for handles and for file
// control blocks: devices by name, read-only files, write-protected media.
#include <algorithm>
#include <cerrno>

#include "pc/dos/files/dos_file_services.h"

namespace pc {

namespace {

using namespace dos_error;

constexpr uint64_t kLargestFile = 0xFFFFFFFF;  // sizes and positions are 32 bits

HostOpen host_mode(uint8_t mode) {
  return mode == 0 ? HostOpen::read : mode == 1 ? HostOpen::write : HostOpen::both;
}

HostStatus open_existing(const std::string& path, uint8_t mode, OpenFile& f) {
  HostInfo info;
  if (int e = host_info(path, info)) return {e};
  if (info.directory) return {EISDIR};
  if (mode != 0 && info.read_only) return {EACCES};
  int e = host_open(path, host_mode(mode), false, f.fd);
  if (e == EROFS && mode != 0) {
    // DOS opens a file on a write-protected diskette; the first write fails.
    e = host_open(path, HostOpen::read, false, f.fd);
    f.write_protected = e == 0;
  }
  return {e};
}

HostStatus create_file(const HostPath& where, OpenHow how, bool read_only, OpenFile& f) {
  std::string path = where.full();
  if (where.exists) {
    HostInfo info;
    if (int e = host_info(path, info)) return {e};
    if (info.directory || info.read_only) return {EACCES};
  }
  HostOpen mode = how == OpenHow::create_new ? HostOpen::create_new : HostOpen::create;
  return {host_open(path, mode, read_only, f.fd)};
}

}  // namespace

AccessResult locate(DosFiles& d, const DosPath& path, HostAccess kind, HostPath& out) {
  const Drive& drive = d.drives().at(path.drive);
  return d.access(path.drive, kind, DiskArea::directory, [&] { return find_host_path(drive, path, out); });
}

OpenOutcome open_path(DosFiles& d, const DosPath& path, OpenHow how, uint8_t mode, uint8_t attributes) {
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
  if (how == OpenHow::open) {
    if (!where.exists) return {{Attempt::failed, kFileNotFound, 0}, nullptr};
    a = d.access(path.drive, HostAccess::lookup, DiskArea::directory,
                 [&] { return open_existing(where.full(), mode, *f); });
  } else {
    if (where.exists && how == OpenHow::create_new) return {{Attempt::failed, kFileExists, 0}, nullptr};
    a = d.access(path.drive, HostAccess::change, DiskArea::directory,
                 [&] { return create_file(where, how, attributes & 0x01, *f); });
  }
  if (a.result != Attempt::done) return {a, nullptr};
  return {a, f};
}

AccessResult read_file(DosFiles& d, OpenFile& f, uint32_t position, uint8_t* out, uint32_t n) {
  if (!f.is_file()) return {Attempt::done, 0, device_read(d, f, out, n)};
  return d.access(f.drive, HostAccess::read, DiskArea::data, [&] { return host_read(f.fd, position, out, n); });
}

AccessResult write_file(DosFiles& d, OpenFile& f, uint32_t position, const uint8_t* data, uint32_t n) {
  if (!f.is_file()) return device_write(d, f, data, n);
  n = static_cast<uint32_t>(std::min<uint64_t>(n, kLargestFile - position));
  AccessResult a = d.access(f.drive, HostAccess::write, DiskArea::data, [&] {
    if (f.write_protected) return HostStatus{EROFS};
    return host_write(f.fd, position, data, n);
  });
  if (a.result == Attempt::done && a.count) f.written = f.to_commit = true;
  return a;
}

AccessResult set_file_size(DosFiles& d, OpenFile& f, uint32_t size) {
  if (!f.is_file()) return {};
  AccessResult a = d.access(f.drive, HostAccess::write, DiskArea::data, [&] {
    if (f.write_protected) return HostStatus{EROFS};
    return HostStatus{host_truncate(f.fd, size)};
  });
  if (a.result == Attempt::done) f.written = f.to_commit = true;
  return a;
}

uint32_t file_size(const OpenFile& f) {
  HostInfo info;
  if (!f.is_file() || host_info(f.fd, info) != 0) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(info.size, kLargestFile));
}

}  // namespace pc
