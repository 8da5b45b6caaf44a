// The resident directory link: presence and area queries, and the copy into the area.
#include "teledit/resident_link.h"

#include <cstring>
#include <string>

#include "pc/calls/extstd.h"
#include "pc/machine/machine.h"
#include "pc/calls/machine_wide_memory.h"
#include "teledit/editor.h"
#include "teledit/texts.h"

namespace teledit {

namespace {

// The query with the editor's texts in its data: "EXTSTD" at DS:SI, the resident's name at DS:DI.
pc::Regs query(Editor& e, uint16_t function, pc::FarPtr signature, uint16_t name_offset) {
  pc::Regs r;
  r.ax = r.bx = pc::kExtstdMarker;
  r.cx = function;
  r.ds = signature.seg;
  r.si = signature.off;
  r.di = name_offset;
  e.m.int86(0x11, r);
  return r;
}

// The copy keeps the order of the writes: the end word 0 first, then the records, the end word
// last. The area may lie outside this program (in the resident host on Linux); a copy that
// cannot be written there found TEL gone, and the save says so.
bool copy_to_resident(Editor& e) {
  const ResidentLink& l = e.link;
  std::string records;
  records.reserve(e.dir.size());
  for (const DirNode* n = e.dir.head(); n; n = n->next) {
    records += static_cast<char>(n->length);
    records.append(reinterpret_cast<const char*>(n->body), n->length - 1u);
  }
  auto end_word = [](uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  return pc::write_machine_wide(e.m, {l.segment, l.end_pointer}, end_word(0)) &&
         pc::write_machine_wide(e.m, {l.segment, l.start}, records) &&
         pc::write_machine_wide(e.m, {l.segment, l.end_pointer},
                                end_word(static_cast<uint16_t>(l.start + records.size())));
}

}  // namespace

void find_resident(Editor& e) {
  static constexpr char kName[] = "TEL";
  pc::FarPtr signature = e.m.near_alloc(sizeof pc::kExtstdSignature + sizeof kName);
  pc::FarPtr name = signature.plus(sizeof pc::kExtstdSignature);
  e.m.mem().copy_in(signature, pc::kExtstdSignature, sizeof pc::kExtstdSignature);
  e.m.mem().copy_in(name, kName, sizeof kName);

  if (query(e, pc::extstd::kPresence, signature, name.off).cx != pc::kExtstdMarker) return;
  e.link.present = true;
  pc::Regs area = query(e, pc::extstd::kDirectoryArea, signature, 0);
  if (area.di == 0) return;
  e.link.segment = area.es;
  e.link.start = area.si;
  e.link.end = area.di;
  e.link.end_pointer = area.bx;
}

void update_resident(Editor& e) {
  const ResidentLink& l = e.link;
  uint16_t capacity = static_cast<uint16_t>(l.end - l.start);
  bool fits = l.present && capacity >= e.dir.size();
  if (fits && copy_to_resident(e)) {
    std::strcpy(e.message_line, texts::kSavedEffective);
    return;
  }
  std::strcpy(e.message_line, texts::kSavedDeferred);
  std::strcat(e.message_line, fits || !l.present ? texts::kWhenInstalled : texts::kAfterReset);
}

}  // namespace teledit
