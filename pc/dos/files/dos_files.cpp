// DOS's file services: their shared state, the program's end, and the critical-error path of
// every drive access (injected faults and host errors alike).
#include "pc/dos/files/dos_files.h"

#include <cerrno>

#include "pc/dos/dos.h"
#include "pc/dos/files/dos_file_services.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// AH for interrupt 24h: a disk (bit 7 clear), the area, a write in bit 0, and the answers the
// handler may give: fail and retry always; ignore only where file data was being moved, so
// that no directory change is ever reported done when it was not.
constexpr uint8_t kMayFail = 0x08, kMayRetry = 0x10, kMayIgnore = 0x20;

uint8_t disk_error_info(HostAccess kind, DiskArea area) {
  uint8_t info = kMayFail | kMayRetry | static_cast<uint8_t>(static_cast<uint8_t>(area) << 1);
  if (area == DiskArea::data) info |= kMayIgnore;
  if (kind == HostAccess::change || kind == HostAccess::write) info |= 0x01;
  return info;
}

}  // namespace

DosFiles::DosFiles(Machine& m) : m_(m) {}

DosFiles::~DosFiles() { settle_entries(); }

void DosFiles::close_all() {
  files_.reset();
  console_pending_.clear();
  searches_.clear();
  settle_entries();
}

int DosFiles::close_file(OpenFile& f) {
  const bool committed = f.to_commit;
  int e = f.finish(false);
  if (committed && !e) entry_changed(f.folder);
  return e;
}

void DosFiles::entry_changed(const std::string& folder) {
  for (const std::string& known : unsettled_folders_)
    if (known == folder) return;
  unsettled_folders_.push_back(folder);
}

void DosFiles::before_wait() {
  files_.for_each_file([](OpenFile& f) {
    if (!f.buffer.holds_writes()) f.buffer.clear();
  });
  settle_entries();
}

void DosFiles::settle_entries() {
  // A folder that cannot be synced (some file systems refuse) still has the change.
  for (const std::string& folder : unsettled_folders_) host_sync_folder(folder);
  unsettled_folders_.clear();
}

int DosFiles::injected_error(int drive, HostAccess kind) const {
  bool writing = kind == HostAccess::change || kind == HostAccess::write;
  switch (drives_.at(drive).fault) {
    case DriveFault::none: return 0;
    case DriveFault::not_ready: return ENOMEDIUM;
    case DriveFault::write_protected: return writing ? EROFS : 0;
    case DriveFault::disk_full: return kind == HostAccess::write ? ENOSPC : 0;
    case DriveFault::read_fault: return kind == HostAccess::read ? EIO : 0;
    case DriveFault::write_fault: return kind == HostAccess::write ? EIO : 0;
  }
  return 0;
}

std::optional<AccessResult> DosFiles::after_error(int drive, HostAccess kind, DiskArea area, const HostStatus& failed) {
  DosError e = dos_error_for(failed.error, kind, failed.on_path);
  if (e.short_write) return AccessResult{Attempt::done, 0, failed.count};
  if (e.critical == kNoCritical) return AccessResult{Attempt::failed, e.code, 0};
  uint8_t info = disk_error_info(kind, area);
  switch (critical_error(m_, info, static_cast<uint8_t>(drive), e.critical)) {
    case CriticalAction::retry: return std::nullopt;
    case CriticalAction::ignore:
      if (info & kMayIgnore) return AccessResult{Attempt::ignored, 0, 0};
      return AccessResult{Attempt::failed, e.code, 0};  // DOS takes a forbidden ignore as fail
    case CriticalAction::unwind: return AccessResult{Attempt::unwound, 0, 0};
    case CriticalAction::fail:
    case CriticalAction::abort: return AccessResult{Attempt::failed, e.code, 0};
  }
  return AccessResult{Attempt::failed, e.code, 0};
}

uint16_t DosFiles::add_search(DirectorySearch s) {
  if (searches_.size() == kSearches) searches_.erase(searches_.begin());
  s.id = next_search_id_++;
  if (next_search_id_ == 0) next_search_id_ = 1;
  searches_.push_back(std::move(s));
  return searches_.back().id;
}

const DirectorySearch* DosFiles::search(uint16_t id) const {
  for (const DirectorySearch& s : searches_)
    if (s.id == id) return &s;
  return nullptr;
}

bool read_name(Machine& m, FarPtr p, std::string& out) {
  constexpr uint16_t kLongest = 128;
  out.clear();
  for (uint16_t i = 0; i < kLongest; ++i) {
    uint8_t c = m.mem().read8(p.plus(i));
    if (c == 0) return true;
    out += static_cast<char>(c);
  }
  return false;
}

bool take_path(DosFiles& d, Regs& r, FarPtr p, bool wildcards, DosPath& out) {
  std::string text;
  if (!read_name(d.machine(), p, text) || parse_dos_path(text, d.drives(), wildcards, out) != PathSyntax::ok) {
    fail_with(r, dos_error::kPathNotFound);
    return false;
  }
  return true;
}

}  // namespace pc
