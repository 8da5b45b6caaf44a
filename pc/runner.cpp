// The program runner: program segment prefix, the program's data area, and its end.
#include "pc/runner.h"

#include <algorithm>

#include "pc/dos_files.h"
#include "pc/dos_state.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Prefix offsets.
constexpr uint16_t kPspEnd = 0x00;          // CD 20: interrupt 20h
constexpr uint16_t kPspMemoryTop = 0x02;    // first paragraph beyond the program's memory
constexpr uint16_t kPspTerminate = 0x0A;    // saved vector 22h
constexpr uint16_t kPspBreak = 0x0E;        // saved vector 23h
constexpr uint16_t kPspCritical = 0x12;     // saved vector 24h
constexpr uint16_t kPspFcb1 = 0x5C;
constexpr uint16_t kPspFcb2 = 0x6C;
constexpr uint16_t kPspTailLength = 0x80;
constexpr uint16_t kPspTail = 0x81;

void build_prefix(Machine& m, uint16_t psp, std::string_view tail) {
  Memory& mem = m.mem();
  mem.fill({psp, 0}, 0, 0x100);
  mem.write8({psp, kPspEnd}, 0xCD);
  mem.write8({psp, kPspEnd + 1}, 0x20);
  mem.write16({psp, kPspMemoryTop}, kMemoryTopSeg);
  mem.write_far({psp, kPspTerminate}, m.vector(0x22));
  mem.write_far({psp, kPspBreak}, m.vector(0x23));
  mem.write_far({psp, kPspCritical}, m.vector(0x24));
  for (uint16_t fcb : {kPspFcb1, kPspFcb2}) mem.fill({psp, static_cast<uint16_t>(fcb + 1)}, ' ', 11);
  auto n = static_cast<uint8_t>(std::min<std::size_t>(tail.size(), 126));
  mem.write8({psp, kPspTailLength}, n);
  mem.copy_in({psp, kPspTail}, tail.data(), n);
  mem.write8({psp, static_cast<uint16_t>(kPspTail + n)}, 0x0D);
}

}  // namespace

int run_program(Machine& m, const ProgramMain& main, std::string_view tail) {
  uint16_t psp = kArenaStartSeg + 1;
  build_prefix(m, psp, tail);
  m.process() = Process{psp, static_cast<uint16_t>(psp + 0x10), Machine::kTransferSize};
  m.dos().dta = {psp, kPspTailLength};
  m.backend().program_started(m);
  int code = 0;
  try {
    code = main(m);
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  // DOS puts back the vectors the program may have taken over, and closes its files.
  m.set_vector(0x22, m.mem().read_far({psp, kPspTerminate}));
  m.set_vector(0x23, m.mem().read_far({psp, kPspBreak}));
  m.set_vector(0x24, m.mem().read_far({psp, kPspCritical}));
  m.files().close_all();
  m.backend().program_ended(m);
  return code & 0xFF;
}

}  // namespace pc
