// Drive and directory functions of interrupt 21h: current drive, free space, making, removing
// and changing directories, the current directory, file attributes.
#include <algorithm>

#include "pc/dos/dos_functions.h"
#include "pc/dos/files/dos_file_services.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

using namespace dos_error;
using namespace file_attribute;

// DL as functions 36h and 47h take it: 0 the current drive, 1 = A.
int drive_of(DosFiles& d, uint8_t dl) { return dl == 0 ? d.drives().current : dl - 1; }

// The directory `path` names must exist and be one.
bool find_directory(DosFiles& d, Regs& r, const DosPath& path, HostPath& where) {
  if (device_named(path.leaf) != Device::none) {
    fail_with(r, kPathNotFound);
    return false;
  }
  if (report_failure(r, locate(d, path, HostAccess::lookup, where))) return false;
  HostInfo info;
  if (!where.exists || host_info(where.full(), info) != 0 || !info.directory) {
    fail_with(r, kPathNotFound);
    return false;
  }
  return true;
}

}  // namespace

namespace int21 {

void free_space(DosFiles& d, Regs& r) {
  int drive = drive_of(d, r.dl());
  if (!d.drives().exists(drive)) {
    r.ax = 0xFFFF;
    return;
  }
  uint64_t total = 0, available = 0;
  AccessResult a = d.access(drive, HostAccess::lookup, DiskArea::fat, [&] {
    HostPath root;
    HostStatus s = find_host_path(d.drives().at(drive), DosPath{drive, {}, {}, true}, root);
    return s.ok() ? HostStatus{host_space(root.folder, total, available)} : s;
  });
  if (a.result == Attempt::unwound) return;
  if (a.result != Attempt::done) {
    r.ax = 0xFFFF;
    return;
  }
  if (d.drives().at(drive).fault == DriveFault::disk_full) available = 0;
  // 512-byte sectors, clusters as large as needed (up to 32 KB) to count the disk in 16 bits.
  constexpr uint64_t kSector = 512, kMostClusters = 0xFFFF;
  uint64_t per_cluster = 1;
  while (per_cluster < 64 && total / (kSector * per_cluster) > kMostClusters) per_cluster *= 2;
  uint64_t clusters = std::min(total / (kSector * per_cluster), kMostClusters);
  r.ax = static_cast<uint16_t>(per_cluster);
  r.bx = static_cast<uint16_t>(std::min(available / (kSector * per_cluster), clusters));
  r.cx = static_cast<uint16_t>(kSector);
  r.dx = static_cast<uint16_t>(clusters);
}

void make_directory(DosFiles& d, Regs& r) {
  DosPath path;
  if (!take_path(d, r, r.ds_dx(), false, path)) return;
  if (path.leaf.empty() || device_named(path.leaf) != Device::none) return fail_with(r, kAccessDenied);
  HostPath where;
  if (report_failure(r, locate(d, path, HostAccess::lookup, where))) return;
  if (where.exists) return fail_with(r, kAccessDenied);
  AccessResult a = d.access(path.drive, HostAccess::change, DiskArea::directory,
                            [&] { return HostStatus{host_mkdir(where.full())}; });
  if (report_failure(r, a)) return;
  r.set_carry(false);
}

void remove_directory(DosFiles& d, Regs& r) {
  DosPath path;
  HostPath where;
  if (!take_path(d, r, r.ds_dx(), false, path) || !find_directory(d, r, path, where)) return;
  if (where.name.empty()) return fail_with(r, kAccessDenied);  // a root
  // A drive's current directory cannot go.
  DosPath current;
  HostPath here;
  std::string text = {static_cast<char>('A' + path.drive), ':', '.'};
  if (parse_dos_path(text, d.drives(), false, current) == PathSyntax::ok &&
      find_host_path(d.drives().at(path.drive), current, here).ok() && host_same_file(here.full(), where.full()))
    return fail_with(r, kCurrentDirectory);
  AccessResult a = d.access(path.drive, HostAccess::change, DiskArea::directory,
                            [&] { return HostStatus{host_rmdir(where.full())}; });
  if (report_failure(r, a)) return;
  r.set_carry(false);
}

void change_directory(DosFiles& d, Regs& r) {
  DosPath path;
  HostPath where;
  if (!take_path(d, r, r.ds_dx(), false, path) || !find_directory(d, r, path, where)) return;
  std::string cwd;
  for (const std::string& dir : where.dirs) cwd += (cwd.empty() ? "" : "\\") + dir;
  if (!where.name.empty()) cwd += (cwd.empty() ? "" : "\\") + where.name;
  d.drives().at(path.drive).cwd = cwd;
  r.set_carry(false);
}

void current_directory(DosFiles& d, Regs& r) {
  constexpr std::size_t kLongest = 63;  // the program's buffer holds 64 bytes
  int drive = drive_of(d, r.dl());
  if (!d.drives().exists(drive)) return fail_with(r, kInvalidDrive);
  std::string cwd = d.drives().at(drive).cwd;
  for (char& c : cwd) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  while (!cwd.empty() && cwd.front() == '\\') cwd.erase(0, 1);
  // A host folder deeper than DOS can name is refused rather than cut.
  if (cwd.size() > kLongest) return fail_with(r, kPathNotFound);
  d.machine().mem().copy_in(r.ds_si(), cwd.c_str(), cwd.size() + 1);
  r.ax = 0x0100;
  r.set_carry(false);
}

void attributes(DosFiles& d, Regs& r) {
  if (r.al() > 1) return fail_with(r, kInvalidFunction);
  DosPath path;
  if (!take_path(d, r, r.ds_dx(), false, path)) return;
  bool setting = r.al() == 1;
  if (device_named(path.leaf) != Device::none) {
    if (setting) return fail_with(r, kAccessDenied);
    r.cx = 0;
    r.set_carry(false);
    return;
  }
  HostPath where;
  if (report_failure(r, locate(d, path, HostAccess::lookup, where))) return;
  HostInfo info;
  if (path.leaf.empty() || !where.exists || host_info(where.full(), info) != 0) return fail_with(r, kFileNotFound);
  if (!setting) {
    r.cx = info.directory ? kDirectory : static_cast<uint16_t>(kArchive | (info.read_only ? kReadOnly : 0));
    r.ax = r.cx;
    r.set_carry(false);
    return;
  }
  if (info.directory || (r.cx & (kVolumeLabel | kDirectory))) return fail_with(r, kAccessDenied);
  // Changed through a link, the mode of a file elsewhere would change: refused, the link stays.
  if (where.entry.link) return fail_with(r, kAccessDenied);
  // Hidden, system and archive have no host counterpart; read-only is the write permission.
  bool read_only = r.cx & kReadOnly;
  AccessResult a = d.access(path.drive, HostAccess::change, DiskArea::directory,
                            [&] { return HostStatus{host_set_read_only(where.full(), read_only)}; });
  if (report_failure(r, a)) return;
  r.set_carry(false);
}

void select_drive(DosFiles& d, Regs& r) {
  if (d.drives().exists(r.dl())) d.drives().current = r.dl();
  r.set_al(static_cast<uint8_t>(d.drives().count()));
}

void current_drive(DosFiles& d, Regs& r) { r.set_al(static_cast<uint8_t>(d.drives().current)); }

}  // namespace int21

}  // namespace pc
