// File control block functions of interrupt 21h: open, close, create, sequential and random
// records, random blocks into and from the transfer address, file size, and parsing a file name
// into a block (as DOS fills the two blocks of a program's prefix).
#include <algorithm>
#include <vector>

#include "pc/dos/dos_functions.h"
#include "pc/dos/files/dos_file_services.h"
#include "pc/dos/installed_dos.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// Offsets in a file control block; an extended block (first byte FFh) has 7 bytes before them,
// its attribute byte at 6.
namespace fcb {
constexpr uint16_t kDrive = 0x00;          // 0 the current drive, 1 = A
constexpr uint16_t kName = 0x01;           // 8 + 3, blank-padded
constexpr uint16_t kCurrentBlock = 0x0C;   // word: 128 records a block
constexpr uint16_t kRecordSize = 0x0E;     // word
constexpr uint16_t kFileSize = 0x10;       // dword
constexpr uint16_t kDate = 0x14;
constexpr uint16_t kTime = 0x16;
constexpr uint16_t kSlot = 0x18;           // DOS's own bytes: where the open file is kept
constexpr uint16_t kTag = 0x1A;            // dword
constexpr uint16_t kCurrentRecord = 0x20;  // byte, in the current block
constexpr uint16_t kRandomRecord = 0x21;   // 4 bytes below a record size of 64, else 3
constexpr uint8_t kExtendedMark = 0xFF;
constexpr uint16_t kExtendedAttribute = 0x06;
constexpr uint16_t kExtendedHeader = 0x07;
constexpr uint16_t kDefaultRecordSize = 128;
constexpr uint32_t kRecordsPerBlock = 128;
}  // namespace fcb

// AL of the record functions.
constexpr uint8_t kAllDone = 0, kEndOfFile = 1, kDiskFull = 1, kWouldWrap = 2, kPartialRecord = 3;
constexpr uint8_t kNoFile = 0xFF;

struct Block {
  FarPtr at;               // the standard part
  uint8_t attributes = 0;  // an extended block's
};

Block block_at(Memory& mem, FarPtr p) {
  if (mem.read8(p) == fcb::kExtendedMark)
    return {p.plus(fcb::kExtendedHeader), mem.read8(p.plus(fcb::kExtendedAttribute))};
  return {p, 0};
}

uint16_t record_size(Memory& mem, const Block& b) {
  uint16_t size = mem.read16(b.at.plus(fcb::kRecordSize));
  return size ? size : fcb::kDefaultRecordSize;
}

uint32_t random_record(Memory& mem, const Block& b) {
  uint32_t value = mem.read32(b.at.plus(fcb::kRandomRecord));
  return record_size(mem, b) < 64 ? value : value & 0x00FFFFFF;
}

void set_random_record(Memory& mem, const Block& b, uint32_t value) {
  if (record_size(mem, b) < 64) {
    mem.write32(b.at.plus(fcb::kRandomRecord), value);
  } else {
    mem.write16(b.at.plus(fcb::kRandomRecord), static_cast<uint16_t>(value));
    mem.write8(b.at.plus(fcb::kRandomRecord + 2), static_cast<uint8_t>(value >> 16));
  }
}

uint32_t current_record(Memory& mem, const Block& b) {
  return mem.read16(b.at.plus(fcb::kCurrentBlock)) * fcb::kRecordsPerBlock + mem.read8(b.at.plus(fcb::kCurrentRecord));
}

void set_current_record(Memory& mem, const Block& b, uint32_t record) {
  mem.write16(b.at.plus(fcb::kCurrentBlock), static_cast<uint16_t>(record / fcb::kRecordsPerBlock));
  mem.write8(b.at.plus(fcb::kCurrentRecord), static_cast<uint8_t>(record % fcb::kRecordsPerBlock));
}

FcbSlot slot_of(Memory& mem, const Block& b) {
  return {mem.read16(b.at.plus(fcb::kSlot)), mem.read32(b.at.plus(fcb::kTag))};
}

FcbName name_of(Memory& mem, const Block& b) {
  FcbName name;
  mem.copy_out(name.data(), b.at.plus(fcb::kName), name.size());
  return name;
}

// The DOS path of the block's name: in the current directory of its drive.
bool path_of(DosFiles& d, const Block& b, DosPath& out) {
  Memory& mem = d.machine().mem();
  uint8_t drive_byte = mem.read8(b.at.plus(fcb::kDrive));
  int drive = drive_byte == 0 ? d.drives().current : drive_byte - 1;
  FcbName name = name_of(mem, b);
  if (!d.drives().exists(drive) || name[0] == ' ') return false;
  for (uint8_t c : name)
    if (c < ' ' || std::string_view("\\/:.\"<>|").find(static_cast<char>(c)) != std::string_view::npos) return false;
  std::string text = {static_cast<char>('A' + drive), ':'};
  text += name_text(name);
  if (parse_dos_path(text, d.drives(), true, out) != PathSyntax::ok) return false;
  out.names_directory = false;  // a block names no folder
  out.name_alone = drive_byte == 0;
  return true;
}

// A name with wildcards opens the first entry of the folder that matches it.
AccessResult first_match(DosFiles& d, DosPath& path, bool& found) {
  bool wild = false;
  FcbName pattern = fcb_pattern(path.leaf, wild);
  DosPath folder = path;
  folder.leaf.clear();
  HostPath where;
  AccessResult a = locate(d, folder, HostAccess::lookup, where);
  if (a.result != Attempt::done) return a;
  std::vector<std::string> names;
  a = d.access(path.drive, HostAccess::lookup, DiskArea::directory,
               [&] { return HostStatus{host_list(where.folder, names)}; });
  found = false;
  for (const std::string& n : names) {
    FcbName name;
    HostInfo info;
    if (fcb_name_of(n, name) && name_matches(name, pattern) && host_info(host_path_in(where.folder, n), info) == 0 &&
        !info.directory) {
      path.leaf = n;
      found = true;
      break;
    }
  }
  return a;
}

// Fills in what an open gives a block, and notes where its file is kept.
void opened(DosFiles& d, Regs& r, const Block& b, std::shared_ptr<OpenFile> f) {
  Memory& mem = d.machine().mem();
  d.files().take_fcb_file(slot_of(mem, b));  // a block opened again lets its old file go
  FcbSlot slot;
  DosStamp stamp;
  HostInfo info;
  if (f->is_file() && host_info(f->fd, info) == 0) stamp = dos_stamp(info.mtime);
  uint32_t size = file_size(*f);
  if (!d.files().add_fcb_file(std::move(f), slot)) {
    r.set_al(kNoFile);
    return;
  }
  if (mem.read8(b.at.plus(fcb::kDrive)) == 0)
    mem.write8(b.at.plus(fcb::kDrive), static_cast<uint8_t>(d.drives().current + 1));
  mem.write16(b.at.plus(fcb::kCurrentBlock), 0);
  mem.write16(b.at.plus(fcb::kRecordSize), fcb::kDefaultRecordSize);
  mem.write32(b.at.plus(fcb::kFileSize), size);
  mem.write16(b.at.plus(fcb::kDate), stamp.date);
  mem.write16(b.at.plus(fcb::kTime), stamp.time);
  mem.write16(b.at.plus(fcb::kSlot), slot.slot);
  mem.write32(b.at.plus(fcb::kTag), slot.tag);
  r.set_al(0);
}

void open_block(DosFiles& d, Regs& r, OpenHow how) {
  Block b = block_at(d.machine().mem(), r.ds_dx());
  DosPath path;
  if (!path_of(d, b, path)) return r.set_al(kNoFile);
  bool wild = false;
  fcb_pattern(path.leaf, wild);
  if (wild) {
    bool found = false;
    if (how != OpenHow::open) return r.set_al(kNoFile);
    AccessResult a = first_match(d, path, found);
    if (a.result == Attempt::unwound) return;
    if (a.result != Attempt::done || !found) return r.set_al(kNoFile);
  }
  OpenOutcome o = open_path(d, path, how, 2, b.attributes);
  // A read-only file opens for reading only.
  if (how == OpenHow::open && o.access.result == Attempt::failed && o.access.error == dos_error::kAccessDenied)
    o = open_path(d, path, how, 0, 0);
  if (o.access.result == Attempt::unwound) return;
  if (o.access.result != Attempt::done) return r.set_al(kNoFile);
  opened(d, r, b, std::move(o.file));
}

struct Records {
  uint8_t status = kAllDone;
  uint32_t count = 0;
  bool unwound = false;
};

// Records between the transfer address and the end of its segment, as DOS checks them.
bool fits_segment(FarPtr dta, uint32_t bytes) { return uint32_t{dta.off} + bytes <= 0x10000; }

Records read_records(DosFiles& d, const Block& b, uint32_t first, uint32_t count) {
  Memory& mem = d.machine().mem();
  std::shared_ptr<OpenFile> f = d.files().fcb_file(slot_of(mem, b));
  uint16_t size = record_size(mem, b);
  FarPtr dta = dos_state(d.machine()).dta;
  if (!fits_segment(dta, count * size)) return {kWouldWrap, 0};
  uint64_t position = uint64_t{first} * size;
  if (!f || !f->can_read() || position > 0xFFFFFFFF) return {kEndOfFile, 0};
  std::vector<uint8_t> data(count * size);
  AccessResult a = read_file(d, *f, position, data.data(), static_cast<uint32_t>(data.size()));
  if (a.result == Attempt::unwound) return {kEndOfFile, 0, true};
  if (a.result == Attempt::failed) return {kEndOfFile, 0};
  uint32_t whole = a.count / size, part = a.count % size;
  if (part) {
    // The last record is partly there: the rest of it comes as zeros.
    std::fill(data.begin() + a.count, data.begin() + (whole + 1) * size, 0);
    mem.copy_in(dta, data.data(), (whole + 1) * size);
    return {kPartialRecord, whole + 1};
  }
  mem.copy_in(dta, data.data(), whole * size);
  return {whole < count ? kEndOfFile : kAllDone, whole};
}

Records write_records(DosFiles& d, const Block& b, uint32_t first, uint32_t count) {
  Memory& mem = d.machine().mem();
  std::shared_ptr<OpenFile> f = d.files().fcb_file(slot_of(mem, b));
  uint16_t size = record_size(mem, b);
  FarPtr dta = dos_state(d.machine()).dta;
  if (!fits_segment(dta, count * size)) return {kWouldWrap, 0};
  uint64_t position = uint64_t{first} * size;
  if (!f || !f->can_write() || position > 0xFFFFFFFF) return {kDiskFull, 0};
  std::vector<uint8_t> data(count * size);
  mem.copy_out(data.data(), dta, data.size());
  AccessResult a = write_file(d, *f, position, data.data(), static_cast<uint32_t>(data.size()));
  if (a.result == Attempt::unwound) return {kDiskFull, 0, true};
  if (a.result == Attempt::failed) return {kDiskFull, 0};
  mem.write32(b.at.plus(fcb::kFileSize), file_size(*f));
  if (a.result == Attempt::ignored) return {kAllDone, 0};
  uint32_t whole = a.count / size;
  return {whole < count ? kDiskFull : kAllDone, whole};
}

// 14h, 15h: one record at the current record, which then moves on.
void sequential(DosFiles& d, Regs& r, bool writing) {
  Memory& mem = d.machine().mem();
  Block b = block_at(mem, r.ds_dx());
  uint32_t at = current_record(mem, b);
  Records t = writing ? write_records(d, b, at, 1) : read_records(d, b, at, 1);
  if (t.unwound) return;
  if (t.count) set_current_record(mem, b, at + 1);
  r.set_al(t.status);
}

// 21h, 22h: one record at the random record, which stays.
void random_record_call(DosFiles& d, Regs& r, bool writing) {
  Memory& mem = d.machine().mem();
  Block b = block_at(mem, r.ds_dx());
  uint32_t at = random_record(mem, b);
  set_current_record(mem, b, at);
  Records t = writing ? write_records(d, b, at, 1) : read_records(d, b, at, 1);
  if (t.unwound) return;
  r.set_al(t.status);
}

// 27h, 28h: CX records from the random record, which moves past them.
void random_block(DosFiles& d, Regs& r, bool writing) {
  Memory& mem = d.machine().mem();
  Block b = block_at(mem, r.ds_dx());
  uint32_t at = random_record(mem, b);
  Records t;
  if (writing && r.cx == 0) {
    // Writing no records sets the file's size to the random record.
    std::shared_ptr<OpenFile> f = d.files().fcb_file(slot_of(mem, b));
    uint64_t size = uint64_t{at} * record_size(mem, b);
    if (!f || size > 0xFFFFFFFF) {
      t.status = kDiskFull;
    } else {
      AccessResult a = set_file_size(d, *f, size);
      if (a.result == Attempt::unwound) return;
      if (a.result == Attempt::failed) t.status = kDiskFull;
      mem.write32(b.at.plus(fcb::kFileSize), file_size(*f));
    }
  } else if (r.cx != 0) {
    t = writing ? write_records(d, b, at, r.cx) : read_records(d, b, at, r.cx);
    if (t.unwound) return;
  }
  set_random_record(mem, b, at + t.count);
  set_current_record(mem, b, at + t.count);
  r.cx = static_cast<uint16_t>(t.count);
  r.set_al(t.status);
}

}  // namespace

namespace int21 {

void open_fcb(DosFiles& d, Regs& r) { open_block(d, r, OpenHow::open); }

void close_fcb(DosFiles& d, Regs& r) {
  Memory& mem = d.machine().mem();
  std::shared_ptr<OpenFile> f = d.files().take_fcb_file(slot_of(mem, block_at(mem, r.ds_dx())));
  if (!f) return r.set_al(kNoFile);
  bool last = f.use_count() == 1;
  AccessResult a = flush_writes(d, *f);
  if (a.result == Attempt::unwound) return;
  bool written = f->write_error == 0;
  r.set_al((last && d.close_file(*f) != 0) || !written ? kNoFile : 0);
}

void read_sequential(DosFiles& d, Regs& r) { sequential(d, r, false); }

void write_sequential(DosFiles& d, Regs& r) { sequential(d, r, true); }

void create_fcb(DosFiles& d, Regs& r) { open_block(d, r, OpenHow::create); }

void read_random(DosFiles& d, Regs& r) { random_record_call(d, r, false); }

void write_random(DosFiles& d, Regs& r) { random_record_call(d, r, true); }

void file_size_in_records(DosFiles& d, Regs& r) {
  Memory& mem = d.machine().mem();
  Block b = block_at(mem, r.ds_dx());
  DosPath path;
  if (!path_of(d, b, path)) return r.set_al(kNoFile);
  HostPath where;
  AccessResult a = locate(d, path, HostAccess::lookup, where);
  if (a.result == Attempt::unwound) return;
  HostInfo info;
  if (a.result != Attempt::done || !where.exists || host_info(where.full(), info) != 0 || info.directory)
    return r.set_al(kNoFile);
  // The file may be open with writes gathered: its size counts them, as the entry's would.
  d.files().for_each_file([&](OpenFile& f) {
    if (f.is_file() && f.device == info.device && f.inode == info.inode && f.buffer.holds_writes())
      info.size = std::max<uint64_t>(info.size, f.buffer.end());
  });
  uint16_t size = record_size(mem, b);
  set_random_record(mem, b, static_cast<uint32_t>((std::min<uint64_t>(info.size, 0xFFFFFFFF) + size - 1) / size));
  r.set_al(0);
}

// 29h. AL bit 0: pass over a leading separator; bits 1-3: keep the drive, the name, the
// extension already in the block when the text gives none.
void parse_file_name(DosFiles& d, Regs& r) {
  constexpr uint16_t kLongest = 128;
  Memory& mem = d.machine().mem();
  uint8_t flags = r.al();
  std::string text;
  for (uint16_t i = 0; i < kLongest; ++i) text += static_cast<char>(mem.read8(r.ds_si().plus(i)));
  auto blank = [&](std::size_t i) { return i < text.size() && (text[i] == ' ' || text[i] == '\t'); };
  std::size_t i = 0;
  while (blank(i)) ++i;
  if ((flags & 0x01) && i < text.size() && std::string_view(":.;,=+").find(text[i]) != std::string_view::npos) {
    ++i;
    while (blank(i)) ++i;
  }
  FarPtr out = r.es_di();
  uint8_t status = 0;
  char letter = i < text.size() ? static_cast<char>(text[i] & ~0x20) : 0;
  if (i + 1 < text.size() && text[i + 1] == ':' && letter >= 'A' && letter <= 'Z') {
    int drive = letter - 'A';
    if (!d.drives().exists(drive)) status = 0xFF;
    mem.write8(out.plus(fcb::kDrive), static_cast<uint8_t>(drive + 1));
    i += 2;
  } else if (!(flags & 0x02)) {
    mem.write8(out.plus(fcb::kDrive), 0);
  }
  FcbName name = kBlankName;
  bool wild = false;
  std::size_t used = parse_name_field(std::string_view(text).substr(i), name.data(), 8, wild);
  if (used || !(flags & 0x04)) mem.copy_in(out.plus(fcb::kName), name.data(), 8);
  i += used;
  bool has_extension = i < text.size() && text[i] == '.';
  if (has_extension) i += 1 + parse_name_field(std::string_view(text).substr(i + 1), name.data() + 8, 3, wild);
  if (has_extension || !(flags & 0x08)) mem.copy_in(out.plus(fcb::kName + 8), name.data() + 8, 3);
  FcbName result;
  mem.copy_out(result.data(), out.plus(fcb::kName), result.size());
  if (status == 0 && has_wildcards(result)) status = 1;
  r.si = static_cast<uint16_t>(r.si + i);
  r.set_al(status);
}

void set_random_record_field(DosFiles& d, Regs& r) {
  Memory& mem = d.machine().mem();
  Block b = block_at(mem, r.ds_dx());
  set_random_record(mem, b, current_record(mem, b));
}

void read_random_block(DosFiles& d, Regs& r) { random_block(d, r, false); }

void write_random_block(DosFiles& d, Regs& r) { random_block(d, r, true); }

}  // namespace int21

}  // namespace pc
