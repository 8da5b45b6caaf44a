// The stand-in's commands: install (stay resident with a copy of TEL.DAT), find, list, remove.
#include "tools/tel/tel.h"

#include <cstring>
#include <string>
#include <vector>

#include "pc/calls/dos_calls.h"
#include "pc/calls/program_prefix.h"
#include "pc/calls/extstd.h"
#include "pc/machine/machine.h"
#include "teledit/command_words.h"
#include "teledit/directory_file.h"
#include "teledit/record.h"
#include "tools/command_line/command_line_on_pc.h"

namespace tel {

namespace {

using teledit::put_error;
using teledit::put_line;
constexpr char kName[] = "TEL";
const tool_command_line::Tool kTool = {
    "tel",
    {"[SIZE]", "find NAME | list | remove"},
    "Installs the resident phone directory with a directory area of SIZE bytes (1 to 65488,\n"
    "default 40960), loaded from TEL.DAT; finds the entries whose last name begins with NAME in\n"
    "the installed copy, lists them all, or removes the copy.\n",
    {}};

bool text_at(const pc::Memory& mem, pc::FarPtr at, const char* text) {
  for (std::size_t i = 0; i <= std::strlen(text); ++i)
    if (mem.read8(at.plus(static_cast<uint16_t>(i))) != static_cast<uint8_t>(text[i])) return false;
  return true;
}
bool begins_with(const pc::Memory& mem, pc::FarPtr at, const char* text) {
  for (std::size_t i = 0; i < std::strlen(text); ++i)
    if (mem.read8(at.plus(static_cast<uint16_t>(i))) != static_cast<uint8_t>(text[i])) return false;
  return true;
}

// Interrupt 11h of the resident at `seg`: the presence query asked for TEL and the directory
// query are answered; everything else goes on to the previous handler.
void handler(pc::Machine& m, pc::Regs& r, uint16_t seg) {
  const pc::Memory& mem = m.mem();
  bool ours = r.ax == pc::kExtstdMarker && r.bx == pc::kExtstdMarker &&
              begins_with(mem, r.ds_si(), pc::kExtstdSignature);
  if (ours && r.cx == pc::extstd::kPresence && text_at(mem, {r.ds, r.di}, kName)) {
    r.cx = pc::kExtstdMarker;
    return;
  }
  if (ours && r.cx == pc::extstd::kDirectoryArea) {
    r.es = seg;
    r.si = area::kAreaStart;
    r.di = mem.read16({seg, area::kAreaEnd});
    r.bx = area::kEndWord;
    return;
  }
  m.call_far(mem.read_far({seg, area::kSavedVector}), r);
}

struct Area {
  uint16_t segment = 0, start = 0, end = 0, end_pointer = 0;
};

// The EXTSTD queries as the editor makes them; false when TEL does not answer or gives no area.
bool find_area(pc::Machine& m, Area& a) {
  pc::FarPtr texts = m.near_alloc(sizeof pc::kExtstdSignature + sizeof kName);
  m.mem().copy_in(texts, pc::kExtstdSignature, sizeof pc::kExtstdSignature);
  pc::FarPtr name = texts.plus(sizeof pc::kExtstdSignature);
  m.mem().copy_in(name, kName, sizeof kName);
  pc::Regs r;
  r.ax = r.bx = pc::kExtstdMarker;
  r.cx = pc::extstd::kPresence;
  r.ds = texts.seg;
  r.si = texts.off;
  r.di = name.off;
  m.int86(0x11, r);
  if (r.cx != pc::kExtstdMarker) return false;
  pc::Regs q;
  q.ax = q.bx = pc::kExtstdMarker;
  q.cx = pc::extstd::kDirectoryArea;
  q.ds = texts.seg;
  q.si = texts.off;
  m.int86(0x11, q);
  if (q.di == 0) return false;
  a = {q.es, q.si, q.di, q.bx};
  return true;
}

// The records of the area up to its end word (a bad length ends the walk).
std::vector<teledit::RecordFields> area_records(pc::Machine& m, const Area& a) {
  std::vector<teledit::RecordFields> records;
  uint16_t end = m.mem().read16({a.segment, a.end_pointer});
  for (uint32_t p = a.start; p < end && end <= a.end;) {
    uint8_t length = m.mem().read8({a.segment, static_cast<uint16_t>(p)});
    if (length < teledit::kMinRecordLength || length > teledit::kMaxRecordLength || p + length > end) break;
    std::vector<uint8_t> body(length - 1u);
    m.mem().copy_out(body.data(), {a.segment, static_cast<uint16_t>(p + 1)}, body.size());
    records.push_back(teledit::read_fields(body.data(), body.size()));
    p += length;
  }
  return records;
}

int not_installed(pc::Machine& m) {
  put_error(m, "TEL is not installed.");
  return 1;
}

int find(pc::Machine& m, std::string name) {
  Area a;
  if (!find_area(m, a)) return not_installed(m);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  int found = 0;
  for (const teledit::RecordFields& f : area_records(m, a)) {
    if (f.last_name.compare(0, name.size(), name) != 0 || f.last_name.size() < name.size()) continue;
    put_line(m, teledit::listing_line(f));
    ++found;
  }
  if (!found) put_error(m, "No entry for " + name + ".");
  return found ? 0 : 1;
}

int list(pc::Machine& m) {
  Area a;
  if (!find_area(m, a)) return not_installed(m);
  std::vector<teledit::RecordFields> records = area_records(m, a);
  for (const teledit::RecordFields& f : records) put_line(m, teledit::listing_line(f));
  put_line(m, teledit::counted(records.size(), "entry", "entries") + ".");
  return 0;
}

int remove(pc::Machine& m) {
  Area a;
  if (!find_area(m, a)) return not_installed(m);
  if (m.vector(0x11) != pc::FarPtr{a.segment, area::kEntry}) {
    put_error(m, "TEL cannot be removed: a program installed after it uses interrupt 11h.");
    return 1;
  }
  pc::dos_set_vector(m, 0x11, m.mem().read_far({a.segment, area::kSavedVector}));
  uint16_t owner = m.mem().read16({a.segment, area::kOwner});
  uint16_t environment = m.mem().read16({owner, pc::prefix::kEnvironment});
  for (uint16_t block : {a.segment, environment, owner}) {
    if (!block) continue;
    pc::Regs r;
    r.set_ah(0x49);
    r.es = block;
    m.int86(0x21, r);
  }
  put_line(m, "TEL removed.");
  return 0;
}

bool parse_size(const std::string& word, uint32_t& size) {
  if (word.empty() || word.size() > 5) return false;
  size = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<uint32_t>(c - '0');
  }
  return size >= 1 && size <= kLargestAreaBytes;
}

int install(pc::Machine& m, uint32_t size) {
  Area existing;
  if (find_area(m, existing)) {
    put_error(m, "TEL is already installed.");
    return 1;
  }
  if (pc::dos_version(m).major < 2) {
    put_error(m, "TEL needs DOS 2 or later.");
    return 1;
  }
  // Records are read whole, as the editor reads them, then copied while they fit.
  screen::Heap heap(0x20000);
  teledit::DirectoryList list([&heap](uint16_t n) { return heap.share(n); });
  teledit::LoadResult loaded = teledit::load_records(m, teledit::kDirectoryFile, list, 40960);

  // DOS gave the program all free memory: it keeps what it is using (prefix and data segment,
  // which its DOS calls still need) and takes the area behind that.
  pc::Regs shrink;
  shrink.set_ah(0x4A);
  shrink.es = m.process().psp;
  shrink.bx = static_cast<uint16_t>(pc::prefix::kParagraphs + (m.process().data_used + 15) / 16);
  m.int86(0x21, shrink);
  pc::Regs r;
  r.set_ah(0x48);
  r.bx = static_cast<uint16_t>((area::kAreaStart + size + 15) / 16);
  m.int86(0x21, r);
  if (shrink.carry() || r.carry()) {
    put_error(m, "Not enough memory for a directory area of " + teledit::counted(size, "byte", "bytes") + ".");
    return 1;
  }
  uint16_t seg = r.ax;
  pc::Memory& mem = m.mem();
  mem.fill({seg, 0}, 0, area::kAreaStart);
  mem.write_far({seg, area::kSavedVector}, m.vector(0x11));
  mem.write16({seg, area::kOwner}, m.process().psp);
  auto end = static_cast<uint16_t>(area::kAreaStart + size);
  mem.write16({seg, area::kAreaEnd}, end);
  uint32_t p = area::kAreaStart;
  std::size_t copied = 0, left = 0;
  for (const teledit::DirNode* n = list.head(); n; n = n->next) {
    if (p + n->length > end) {
      ++left;
      continue;
    }
    mem.write8({seg, static_cast<uint16_t>(p)}, n->length);
    mem.copy_in({seg, static_cast<uint16_t>(p + 1)}, n->body, n->length - 1u);
    p += n->length;
    ++copied;
  }
  mem.write16({seg, area::kEndWord}, static_cast<uint16_t>(p));
  m.install_entry({seg, area::kEntry}, [seg](pc::Machine& mm, pc::Regs& rr, pc::FarPtr) { handler(mm, rr, seg); });
  pc::dos_set_vector(m, 0x11, {seg, area::kEntry});

  if (loaded == teledit::LoadResult::bad_length || loaded == teledit::LoadResult::too_large)
    put_error(m, "TEL.DAT is damaged or too large: only its first records were read.");
  put_line(m, "TEL installed: " + teledit::counted(copied, "entry", "entries") + ", " +
                  std::to_string(p - area::kAreaStart) + " of " + teledit::counted(size, "byte", "bytes") +
                  " of its directory area.");
  if (left) put_line(m, teledit::counted(left, "entry", "entries") + " did not fit.");
  // The prefix stays with the area; the rest of the program's memory goes back to DOS.
  pc::dos_keep_resident(m, pc::prefix::kParagraphs, 0);
}

}  // namespace

int tel_main(pc::Machine& m) {
  namespace cl = tool_command_line;
  cl::CommandLine line = cl::read_command_line(kTool, teledit::command_words(m));
  if (cl::Answer a; cl::answered(kTool, line, a)) return cl::tell_on_pc(m, a);
  const std::vector<std::string>& words = line.operands;
  auto is = [&words](std::size_t i, const char* w) {
    if (i >= words.size()) return false;
    std::string lower = words[i];
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return lower == w;
  };
  uint32_t size = kDefaultAreaBytes;
  if (words.empty()) return install(m, size);
  if (words.size() == 1 && parse_size(words[0], size)) return install(m, size);
  if (words.size() == 2 && is(0, "find")) return find(m, words[1]);
  if (words.size() == 1 && is(0, "list")) return list(m);
  if (words.size() == 1 && is(0, "remove")) return remove(m);
  std::string reason;
  if (is(0, "find")) reason = words.size() == 1 ? "find needs a NAME" : "find takes one NAME";
  else if (is(0, "list") || is(0, "remove")) reason = words[0] + " takes nothing after it";
  else if (words[0][0] < '0' || words[0][0] > '9') reason = "unknown command " + words[0];
  else if (words.size() > 1) reason = "the SIZE takes nothing after it";
  else reason = "the SIZE " + words[0] + " is not a number from 1 to " + std::to_string(kLargestAreaBytes);
  return cl::tell_on_pc(m, cl::wrong_command_line(kTool, reason));
}

}  // namespace tel
