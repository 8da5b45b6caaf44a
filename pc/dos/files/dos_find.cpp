// Directory searches (functions 4Eh and 4Fh): names matched in 8 + 3 form with wildcards, the
// search attributes, and the results in the transfer area laid out as DOS lays them.
#include "pc/dos/dos_functions.h"
#include "pc/dos/files/dos_file_services.h"
#include "pc/dos/installed_dos.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

using namespace dos_error;
using namespace file_attribute;

// The transfer area during a search: what 4Fh needs to go on, then the entry found.
namespace dta {
constexpr uint16_t kDrive = 0x00;       // 1 = A
constexpr uint16_t kTemplate = 0x01;    // 11 bytes, 8 + 3 form
constexpr uint16_t kAttributes = 0x0C;  // the search's
constexpr uint16_t kNextEntry = 0x0D;   // word: where 4Fh goes on
constexpr uint16_t kSearch = 0x0F;      // word: which search (DOS keeps the directory's cluster)
constexpr uint16_t kFound = 0x15;       // attributes of the entry found
constexpr uint16_t kTime = 0x16;
constexpr uint16_t kDate = 0x18;
constexpr uint16_t kSize = 0x1A;        // dword
constexpr uint16_t kName = 0x1E;        // 13 bytes: "NAME.EXT" and zeros
}  // namespace dta

void put_found(Memory& mem, FarPtr at, uint8_t attributes, DosStamp stamp, uint32_t size, const std::string& name) {
  mem.write8(at.plus(dta::kFound), attributes);
  mem.write16(at.plus(dta::kTime), stamp.time);
  mem.write16(at.plus(dta::kDate), stamp.date);
  mem.write32(at.plus(dta::kSize), size);
  mem.fill(at.plus(dta::kName), 0, 13);
  mem.copy_in(at.plus(dta::kName), name.data(), std::min<std::size_t>(name.size(), 12));
}

}  // namespace

namespace int21 {

void find_next(DosFiles& d, Regs& r) {
  Memory& mem = d.machine().mem();
  FarPtr at = dos_state(d.machine()).dta;
  FcbName pattern;
  mem.copy_out(pattern.data(), at.plus(dta::kTemplate), pattern.size());
  uint8_t wanted = mem.read8(at.plus(dta::kAttributes));
  const DirectorySearch* s = d.search(mem.read16(at.plus(dta::kSearch)));
  if (!s || wanted == kVolumeLabel) return fail_with(r, kNoMoreFiles);  // no volume labels here
  std::size_t i = mem.read16(at.plus(dta::kNextEntry));
  for (; i < s->names.size(); ++i) {
    FcbName name;
    if (!fcb_name_of(s->names[i], name) || !name_matches(name, pattern)) continue;
    HostInfo info;
    if (host_info(host_path_in(s->folder, s->names[i]), info) != 0) continue;  // gone since
    if (info.directory && !(wanted & kDirectory)) continue;
    uint8_t attributes = info.directory ? kDirectory
                                        : static_cast<uint8_t>(kArchive | (info.read_only ? kReadOnly : 0));
    auto size = static_cast<uint32_t>(std::min<uint64_t>(info.directory ? 0 : info.size, 0xFFFFFFFF));
    put_found(mem, at, attributes, dos_stamp(info.mtime), size, name_text(name));
    mem.write16(at.plus(dta::kNextEntry), static_cast<uint16_t>(i + 1));
    r.set_carry(false);
    return;
  }
  mem.write16(at.plus(dta::kNextEntry), static_cast<uint16_t>(i));
  fail_with(r, kNoMoreFiles);
}

void find_first(DosFiles& d, Regs& r) {
  DosPath path;
  if (!take_path(d, r, r.ds_dx(), true, path)) return;
  Memory& mem = d.machine().mem();
  FarPtr at = dos_state(d.machine()).dta;
  bool wildcards = false;
  FcbName pattern = fcb_pattern(path.leaf, wildcards);
  DosPath folder = path;
  folder.leaf.clear();
  bool device = !wildcards && device_named(path.leaf) != Device::none;
  if (path.leaf.empty()) return fail_with(r, kNoMoreFiles);
  HostPath where;
  if ((!device || path.names_directory) && report_failure(r, locate(d, folder, HostAccess::lookup, where))) return;
  mem.write8(at.plus(dta::kDrive), static_cast<uint8_t>(path.drive + 1));
  mem.copy_in(at.plus(dta::kTemplate), pattern.data(), pattern.size());
  mem.write8(at.plus(dta::kAttributes), r.cl());
  mem.write16(at.plus(dta::kNextEntry), 0);
  if (device) {
    // A device is found by its name alone, once.
    mem.write16(at.plus(dta::kSearch), 0);
    put_found(mem, at, kDevice, {}, 0, name_text(pattern));
    r.set_carry(false);
    return;
  }
  DirectorySearch s;
  s.drive = path.drive;
  s.folder = where.folder;
  AccessResult a = d.access(path.drive, HostAccess::lookup, DiskArea::directory,
                            [&] { return HostStatus{host_list(where.folder, s.names)}; });
  if (report_failure(r, a)) return;
  if (!folder.dirs.empty()) s.names.insert(s.names.begin(), {".", ".."});  // a subdirectory's own entries
  mem.write16(at.plus(dta::kSearch), d.add_search(std::move(s)));
  find_next(d, r);
}

}  // namespace int21

}  // namespace pc
