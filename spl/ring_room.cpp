// The room in the ring of the copy that serves a printer: how many print calls it stores at once,
// each answered as the one before. Followed along the printer service's chain from its vector, so
// that only a copy that programs' calls reach first (past copies for other printers) counts.
#include <cstring>

#include "spl/spl.h"
#include "spl/spool_block.h"
#include "spl/texts.h"

namespace spl {

namespace {

// A copy of ours has its printer handler there: the identification text lies in its data area.
bool is_copy(const pc::Memory& mem, pc::FarPtr entry) {
  if (entry.off != code::kPrinterEntry) return false;
  auto data_seg = static_cast<uint16_t>(entry.seg + code::kParagraphs);
  char text[sizeof texts::kIdentification - 1];
  mem.copy_out(text, {data_seg, block::kIdentification}, sizeof text);
  return std::memcmp(text, texts::kIdentification, sizeof text) == 0;
}

}  // namespace

uint32_t ring_room(pc::Machine& m, uint16_t printer) {
  pc::Memory& mem = m.mem();
  pc::FarPtr entry = m.vector(0x17);
  for (int copies = 0; copies < 4 && is_copy(mem, entry); ++copies) {
    Spool s(mem, static_cast<uint16_t>(entry.seg + code::kParagraphs));
    if (s.get(block::kPrinterIndex) != printer) {
      entry = s.saved_vector(code::kSavedPrinter);
      continue;
    }
    // Switched off, feeding or full: the next call may answer otherwise, or wait.
    if (s.get(block::kBufferingOn) != 1 || s.get(block::kFeeding) != 0 || s.get(block::kSpoolState) == 2) return 0;
    uint16_t size = s.get(block::kBufferSize);
    uint16_t out = s.get(block::kOutPos), in = s.get(block::kInPos);
    uint16_t free = static_cast<uint16_t>((out + size - in) % size);
    return free == 0 ? size : free;  // equal positions are an empty ring unless it is full
  }
  return 0;
}

}  // namespace spl
