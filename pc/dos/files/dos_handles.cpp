// The handle functions of interrupt 21h: create, open, close, read, write, seek, device
// information, duplicate, delete, rename, date and time.
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "pc/calls/dos_extensions.h"
#include "pc/dos/dos_functions.h"
#include "pc/dos/files/dos_file_services.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

using namespace dos_error;
using namespace file_attribute;

bool has_free_handle(DosFiles& d) {
  for (uint16_t h = 0; h < FileTable::kHandles; ++h)
    if (!d.files().handle(h)) return true;
  return false;
}

void give_handle(DosFiles& d, Regs& r, const OpenOutcome& o) {
  if (report_failure(r, o.access)) return;
  r.ax = static_cast<uint16_t>(d.files().add_handle(o.file));
  r.set_carry(false);
}

void create(DosFiles& d, Regs& r, OpenHow how) {
  if (r.cx & (kVolumeLabel | kDirectory)) return fail_with(r, kAccessDenied);
  // No file is touched when it could not be given a handle.
  if (!has_free_handle(d)) return fail_with(r, kTooManyOpenFiles);
  DosPath path;
  if (!take_path(d, r, r.ds_dx(), false, path)) return;
  give_handle(d, r, open_path(d, path, how, 2, static_cast<uint8_t>(r.cx)));
}

// "-" opened as a host stream: the host's standard input or output, whatever it is.
void open_host_standard(DosFiles& d, Regs& r, uint8_t mode) {
  if (mode == 2) return fail_with(r, kInvalidAccess);
  int fd = fcntl(mode == 0 ? 0 : 1, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return fail_with(r, dos_error_for(errno, HostAccess::lookup).code);
  auto f = std::make_shared<OpenFile>();
  f->fd = fd;
  f->drive = d.drives().current;  // it lies on no drive: the current one stands for it
  f->access = mode;
  f->stream = true;
  r.ax = static_cast<uint16_t>(d.files().add_handle(f));
  r.set_carry(false);
}

// What the program wrote through the handle goes to the host: a close, and a commit.
bool put_out_writes(DosFiles& d, Regs& r, OpenFile& f) {
  if (report_failure(r, flush_writes(d, f))) return false;
  if (f.write_error) {
    fail_with(r, f.write_error);
    return false;
  }
  return true;
}

}  // namespace

namespace int21 {

void create_handle(DosFiles& d, Regs& r) { create(d, r, OpenHow::create); }

void open_handle(DosFiles& d, Regs& r) {
  uint8_t mode = r.al() & 0x07;  // sharing and inheritance bits do not matter to one program
  bool streams = r.al() & kOpenHostStream;
  if (mode > 2) return fail_with(r, kInvalidAccess);
  if (!has_free_handle(d)) return fail_with(r, kTooManyOpenFiles);
  std::string name;
  if (streams && read_name(d.machine(), r.ds_dx(), name) && name == "-") return open_host_standard(d, r, mode);
  DosPath path;
  if (!take_path(d, r, r.ds_dx(), false, path)) return;
  give_handle(d, r, open_path(d, path, OpenHow::open, mode, 0, streams));
}

void close_handle(DosFiles& d, Regs& r) {
  std::shared_ptr<OpenFile> f = d.files().take_handle(r.bx);
  if (!f) return fail_with(r, kInvalidHandle);
  // Closing a duplicate is how programs commit a file: its writes are made either way.
  bool written = put_out_writes(d, r, *f);
  if (f.use_count() > 1) {  // another handle or a block still has it
    if (written) r.set_carry(false);
    return;
  }
  int e = d.close_file(*f);
  if (!written) return;
  r.set_carry(false);
  if (e) fail_with(r, dos_error_for(e, HostAccess::change).code);
}

void commit_file(DosFiles& d, Regs& r) {
  std::shared_ptr<OpenFile> f = d.files().handle(r.bx);
  if (!f) return fail_with(r, kInvalidHandle);
  if (!put_out_writes(d, r, *f)) return;
  r.set_carry(false);
  if (f->is_file() && f->to_commit) {
    if (int e = host_sync(f->fd)) return fail_with(r, dos_error_for(e, HostAccess::change).code);
  }
}

void read_handle(DosFiles& d, Regs& r) {
  std::shared_ptr<OpenFile> f = d.files().handle(r.bx);
  if (!f) return fail_with(r, kInvalidHandle);
  if (!f->can_read()) return fail_with(r, kAccessDenied);
  FarPtr to = normalized(r.ds_dx());
  Memory& mem = d.machine().mem();
  AccessResult a;
  if (to.off + uint32_t{r.cx} <= 0x10000 && to.linear() + uint32_t{r.cx} <= Memory::kSize) {
    // The usual case: the buffer lies whole in its segment, so the bytes go straight there.
    a = read_file(d, *f, f->position, mem.linear(to.linear()), r.cx);
    if (report_failure(r, a)) return;
  } else {
    std::vector<uint8_t> buffer(r.cx);
    a = read_file(d, *f, f->position, buffer.data(), r.cx);
    if (report_failure(r, a)) return;
    mem.copy_in(to, buffer.data(), a.count);
  }
  if (f->is_file()) f->position += a.count;
  r.ax = static_cast<uint16_t>(a.count);
  r.set_carry(false);
}

void write_handle(DosFiles& d, Regs& r) {
  std::shared_ptr<OpenFile> f = d.files().handle(r.bx);
  if (!f) return fail_with(r, kInvalidHandle);
  if (!f->can_write()) return fail_with(r, kAccessDenied);
  AccessResult a;
  if (r.cx == 0) {
    a = set_file_size(d, *f, f->position);  // a write of nothing cuts or extends the file here
  } else if (FarPtr from = normalized(r.ds_dx());
             from.off + uint32_t{r.cx} <= 0x10000 && from.linear() + uint32_t{r.cx} <= Memory::kSize) {
    // The usual case: the bytes lie whole in their segment and go from there.
    a = write_file(d, *f, f->position, d.machine().mem().linear(from.linear()), r.cx);
  } else {
    std::vector<uint8_t> data(r.cx);
    d.machine().mem().copy_out(data.data(), from, r.cx);
    a = write_file(d, *f, f->position, data.data(), r.cx);
  }
  if (report_failure(r, a)) return;
  if (f->is_file()) f->position += a.count;
  r.ax = static_cast<uint16_t>(a.count);
  r.set_carry(false);
}

// Function 42h: DOS's 32-bit file pointer, or with kSeekWide this platform's 64-bit one, which
// also finds where a file's data and holes begin.
void move_file_pointer(DosFiles& d, Regs& r) {
  std::shared_ptr<OpenFile> f = d.files().handle(r.bx);
  if (!f) return fail_with(r, kInvalidHandle);
  const bool wide = r.al() & kSeekWide;
  const auto origin = static_cast<uint8_t>(r.al() & ~kSeekWide);
  if (origin > (wide ? kSeekHole : 2)) return fail_with(r, kInvalidFunction);
  const uint32_t low = uint32_t{r.cx} << 16 | r.dx;
  const int64_t offset = wide ? static_cast<int64_t>(uint64_t{r.si} << 48 | uint64_t{r.di} << 32 | low)
                              : int64_t{static_cast<int32_t>(low)};
  if (f->is_file()) {
    // DOS's seek ends within its 4 GB and sees a larger file as 4 GB long; the wide one ends
    // anywhere the host's offsets reach. Only a move from the end asks the host for the length.
    const bool to_data = origin == kSeekData || origin == kSeekHole;
    const int64_t base = origin == 1 ? static_cast<int64_t>(f->position)
                       : origin == 2 ? static_cast<int64_t>(wide ? file_length(*f) : file_size(*f))
                                     : 0;
    const int64_t largest = wide ? INT64_MAX : int64_t{0xFFFFFFFF};
    int64_t to = 0;
    if (__builtin_add_overflow(base, offset, &to) || to < 0 || to > largest) return fail_with(r, kSeekError);
    // A move away from the end of the writes gathered puts them out (a failure shows later);
    // where data lies is asked of the host with every write made.
    if (f->buffer.holds_writes() && (to_data || static_cast<uint64_t>(to) != f->buffer.end()) &&
        flush_writes(d, *f).result == Attempt::unwound)
      return;
    if (to_data && !f->stream)
      to = static_cast<int64_t>(
          host_data_or_hole(f->fd, static_cast<uint64_t>(to), origin == kSeekHole, file_length(*f)));
    f->position = static_cast<uint64_t>(to);
  }
  r.dx = static_cast<uint16_t>(f->position >> 16);  // a device stays at 0
  r.ax = static_cast<uint16_t>(f->position);
  if (wide) {
    r.si = static_cast<uint16_t>(f->position >> 48);
    r.di = static_cast<uint16_t>(f->position >> 32);
  }
  r.set_carry(false);
}

void device_control(DosFiles& d, Regs& r) {
  if (r.al() != 0x00) return fail_with(r, kInvalidFunction);
  std::shared_ptr<OpenFile> f = d.files().handle(r.bx);
  if (!f) return fail_with(r, kInvalidHandle);
  r.dx = device_information(d, *f);
  r.ax = r.dx;
  r.set_carry(false);
}

void duplicate_handle(DosFiles& d, Regs& r) {
  std::shared_ptr<OpenFile> f = d.files().handle(r.bx);
  if (!f) return fail_with(r, kInvalidHandle);
  int h = d.files().add_handle(f);
  if (h < 0) return fail_with(r, kTooManyOpenFiles);
  r.ax = static_cast<uint16_t>(h);
  r.set_carry(false);
}

void force_duplicate(DosFiles& d, Regs& r) {
  std::shared_ptr<OpenFile> f = d.files().handle(r.bx);
  if (!f || r.cx >= FileTable::kHandles) return fail_with(r, kInvalidHandle);
  d.files().take_handle(r.cx);  // whatever CX had open is closed first
  d.files().set_handle(r.cx, f);
  r.set_carry(false);
}

void delete_file(DosFiles& d, Regs& r) {
  DosPath path;
  if (!take_path(d, r, r.ds_dx(), false, path)) return;
  if (device_named(path.leaf) != Device::none || path.leaf.empty()) return fail_with(r, kAccessDenied);
  HostPath where;
  AccessResult found = locate(d, path, HostAccess::lookup, where);
  // A link that leads nowhere is no file to DOS, yet it holds the name: deleting removes it.
  bool link_to_nothing = found.result == Attempt::failed && found.error == kFileNotFound && where.exists &&
                         where.entry.link;
  if (!link_to_nothing && report_failure(r, found)) return;
  if (!where.exists) return fail_with(r, kFileNotFound);
  AccessResult a = d.access(path.drive, HostAccess::change, DiskArea::directory, [&] {
    if (link_to_nothing) return HostStatus{host_unlink(where.full())};
    HostInfo info;
    if (int e = host_info(where.full(), info)) return HostStatus{e};
    if (info.directory) return HostStatus{EISDIR};
    // DOS keeps read-only files. A link is no file of its own: removing it leaves what it names
    // as it is, whatever its mode.
    if (info.read_only && !where.entry.link) return HostStatus{EACCES};
    return HostStatus{host_unlink(where.full())};
  });
  if (report_failure(r, a)) return;
  r.set_carry(false);
}

namespace {
// This platform's second name (AL = 04h of 56h) for a plain file that may be changed, under a
// name that is free.
void link_file(DosFiles& d, Regs& r, uint8_t drive, const HostPath& source, HostPath& target, const DosPath& to) {
  if (target.exists) return fail_with(r, kFileExists);
  if (source.entry.link || source.entry.directory() || host_read_only(source.full(), source.entry.mode))
    return fail_with(r, kAccessDenied);
  target.name = to.leaf;
  std::vector<std::string> changed;
  AccessResult a = d.access(drive, HostAccess::change, DiskArea::directory,
                            [&] { return HostStatus{host_link(source.full(), target.full(), changed)}; });
  for (const std::string& folder : changed) d.entry_changed(folder);
  if (report_failure(r, a)) return;
  r.set_carry(false);
}
}  // namespace

void rename_file(DosFiles& d, Regs& r) {
  DosPath from, to;
  if (!take_path(d, r, r.ds_dx(), false, from) || !take_path(d, r, r.es_di(), false, to)) return;
  if (from.drive != to.drive) return fail_with(r, kNotSameDevice);
  if (from.leaf.empty() || to.leaf.empty() || device_named(from.leaf) != Device::none ||
      device_named(to.leaf) != Device::none)
    return fail_with(r, kAccessDenied);
  HostPath source, target;
  if (report_failure(r, locate(d, from, HostAccess::lookup, source))) return;
  if (!source.exists) return fail_with(r, kFileNotFound);
  if (report_failure(r, locate(d, to, HostAccess::lookup, target))) return;
  if (r.al() == kRenameLinking) return link_file(d, r, from.drive, source, target, to);
  // The new name must be free, unless it is the file itself in other letter case, or the caller
  // asked this platform's replacing rename (AL = 01h, which DOS leaves unused) and the name is a
  // file that may be changed: then the file under it is replaced in one step, so a crash leaves
  // either the old file or the new one under that name, never none.
  bool may_replace = r.al() == kRenameReplacing || r.al() == kRenameReplacingLike;
  HostPath model;  // whose identity a replacing file takes, when not the replaced file's
  if (r.al() == kRenameReplacingLike) {
    DosPath like;
    if (!take_path(d, r, {r.ds, r.si}, false, like)) return;
    if (report_failure(r, locate(d, like, HostAccess::lookup, model))) return;
  }
  bool replacing = target.exists && !source.entry.same_file(target.entry);
  if (replacing) {
    if (!may_replace || target.entry.directory() || host_read_only(target.full(), target.entry.mode))
      return fail_with(r, kAccessDenied);
  } else {
    target.name = to.leaf;  // a replaced file keeps the name the host has for it
  }
  if (target.full() == source.full()) {
    r.set_carry(false);
    return;
  }
  // A replacing rename goes through host_replace also for a new name, so a backup made beside a
  // private file is as private as the file.
  bool overwrite = target.exists || (may_replace && model.exists);
  std::string like = model.exists ? model.full() : std::string();
  // The names were just looked up; a retry after a critical error looks at them again.
  ReplaceEntries known{&source.entry, &target.entry, model.exists ? &model.entry : nullptr};
  std::vector<std::string> changed;
  AccessResult a = d.access(from.drive, HostAccess::change, DiskArea::directory, [&] {
    int e = host_rename(source.full(), target.full(), changed, overwrite, like, known);
    known = {};
    return HostStatus{e};
  });
  for (const std::string& folder : changed) d.entry_changed(folder);
  if (report_failure(r, a)) return;
  r.set_carry(false);
}

void file_date_time(DosFiles& d, Regs& r) {
  std::shared_ptr<OpenFile> f = d.files().handle(r.bx);
  if (!f) return fail_with(r, kInvalidHandle);
  if (r.al() == 0x00) {
    DosStamp s = f->stamp;
    HostInfo info;
    if (!f->stamp_set && f->is_file() && host_info(f->fd, info) == 0) s = dos_stamp(info.mtime);
    r.cx = s.time;
    r.dx = s.date;
  } else if (r.al() == 0x01) {
    f->stamp = {r.cx, r.dx};
    f->stamp_set = true;
    // Shown at once; closing puts it back after later writes (and reports a failure).
    if (f->is_file()) host_set_mtime(f->fd, host_time(f->stamp));
  } else {
    return fail_with(r, kInvalidFunction);
  }
  r.set_carry(false);
}

void create_new_file(DosFiles& d, Regs& r) { create(d, r, OpenHow::create_new); }

}  // namespace int21

}  // namespace pc
