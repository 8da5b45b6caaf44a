// The resident directory link: presence and area queries, and the copy into the area.
#include "teledit/resident_link.h"

#include <cstring>

#include "pc/extstd.h"
#include "pc/machine.h"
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
  if (l.present && capacity >= e.dir.size()) {
    pc::Memory& mem = e.m.mem();
    mem.write16({l.segment, l.end_pointer}, 0);
    uint16_t p = l.start;
    for (const DirNode* n = e.dir.head(); n; n = n->next) {
      mem.write8({l.segment, p}, n->length);
      mem.copy_in({l.segment, static_cast<uint16_t>(p + 1)}, n->body.data(), n->length - 1u);
      p = static_cast<uint16_t>(p + n->length);
    }
    mem.write16({l.segment, l.end_pointer}, p);
    std::strcpy(e.message_line, texts::kSavedEffective);
    return;
  }
  std::strcpy(e.message_line, texts::kSavedDeferred);
  std::strcat(e.message_line, l.present ? texts::kAfterReset : texts::kWhenInstalled);
}

}  // namespace teledit
