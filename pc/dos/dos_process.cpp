// Processes: loading a program's prefix and memory, the current process, and the ends of a
// process (normal, resident) with what DOS does for each.
#include "pc/dos/dos_process.h"

#include <algorithm>
#include <stdexcept>

#include "pc/dos/files/dos_files.h"
#include "pc/dos/dos_functions.h"
#include "pc/dos/dos_memory.h"
#include "pc/dos/installed_dos.h"

namespace pc {

namespace {

constexpr uint8_t kIntOpcode = 0xCD;
constexpr uint16_t kLoaderOwner = 0x0008;  // DOS holds a new process's memory until it has a prefix

// The environment a program is started with (DOS 2 and later): the shell's own variables,
// ended by an empty string, in a block of DOS's usual 160 bytes.
constexpr char kEnvironment[] = "COMSPEC=C:\\COMMAND.COM\0";
constexpr uint16_t kEnvironmentParagraphs = 10;

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

void set_owner(Machine& m, uint16_t segment, uint16_t owner) {
  m.mem().write16({static_cast<uint16_t>(segment - 1), mcb::kOwner}, owner);
}

void build_prefix(Machine& m, uint16_t psp, uint16_t memory_top, std::string_view tail) {
  using namespace prefix;
  Memory& mem = m.mem();
  mem.fill({psp, 0}, 0, 0x100);
  mem.write8({psp, kEnd}, kIntOpcode);
  mem.write8({psp, kEnd + 1}, 0x20);
  mem.write16({psp, kMemoryTop}, memory_top);
  mem.write_far({psp, kTerminate}, m.vector(0x22));
  mem.write_far({psp, kBreak}, m.vector(0x23));
  mem.write_far({psp, kCritical}, m.vector(0x24));
  for (uint16_t fcb : {kFcb1, kFcb2}) mem.fill({psp, static_cast<uint16_t>(fcb + 1)}, ' ', 11);
  auto n = static_cast<uint8_t>(std::min<std::size_t>(tail.size(), 126));
  mem.write8({psp, kTailLength}, n);
  mem.copy_in({psp, kTail}, tail.data(), n);
  mem.write8({psp, static_cast<uint16_t>(kTail + n)}, 0x0D);
}

// DOS fills the two file control blocks from the first two parameters with function 29h
// (leading separators skipped), as the command interpreter does before it starts a program.
void fill_fcbs(Machine& m, uint16_t psp) {
  using namespace prefix;
  const Memory& mem = m.mem();
  uint16_t end = static_cast<uint16_t>(kTail + mem.read8({psp, kTailLength}));
  uint16_t second = kTail;
  while (second < end && is_blank(mem.read8({psp, second}))) ++second;
  while (second < end && !is_blank(mem.read8({psp, second}))) ++second;
  for (auto [text, fcb] : {std::pair{kTail, kFcb1}, std::pair{second, kFcb2}}) {
    Regs r;
    r.ax = 0x2901;
    r.ds = psp;
    r.si = text;
    r.es = psp;
    r.di = fcb;
    m.int86(0x21, r);
  }
}

struct ProcessMemory {
  uint16_t psp = 0;  // 0: not memory enough
  uint16_t environment = 0;
  uint16_t top = 0;
};

// Under DOS 2 and later: an environment block, then the largest free block for the program.
ProcessMemory take_arena_memory(Machine& m) {
  ArenaResult env = arena_allocate(m, kEnvironmentParagraphs, kLoaderOwner);
  if (env.error != ArenaError::none) return {};
  ArenaResult largest = arena_largest(m);
  if (largest.error != ArenaError::none || largest.value < kLeastProgramParagraphs) {
    arena_free(m, env.value);
    return {};
  }
  uint16_t psp = arena_allocate(m, largest.value, kLoaderOwner).value;
  set_owner(m, psp, psp);
  set_owner(m, env.value, psp);
  m.mem().fill({env.value, 0}, 0, kEnvironmentParagraphs * 16);
  m.mem().copy_in({env.value, 0}, kEnvironment, sizeof kEnvironment);
  return {psp, env.value, static_cast<uint16_t>(psp + largest.value)};
}

}  // namespace

uint16_t load_process(Machine& m, std::string_view tail) {
  DosState& d = dos_state(m);
  uint16_t top = memory_top(m);
  uint16_t psp = 0;
  if (d.major < 2) {
    psp = m.mem().read16(kDos1FreeStart);
    if (psp >= top || top - psp < kLeastProgramParagraphs) return 0;
    build_prefix(m, psp, top, tail);
  } else {
    ProcessMemory taken = take_arena_memory(m);
    psp = taken.psp;
    if (!psp) return 0;
    build_prefix(m, psp, taken.top, tail);
    m.mem().write16({psp, prefix::kEnvironment}, taken.environment);
    m.mem().write16({psp, prefix::kParent}, d.current_psp ? d.current_psp : psp);
  }
  d.current_psp = psp;
  d.code_seg = psp;
  fill_fcbs(m, psp);
  return psp;
}

uint16_t ending_process(Machine& m) {
  const DosState& d = dos_state(m);
  return d.major >= 2 ? d.current_psp : d.code_seg;
}

void finish_process(Machine& m, const ProgramEnd& end) {
  uint16_t psp = ending_process(m);
  bool resident = end.type == ExitType::resident;
  if (dos_state(m).major >= 2) {
    if (resident) {
      // A keep that asks for more than the block has keeps the block as it is.
      auto keep = static_cast<uint16_t>(std::min<uint32_t>(end.keep_paragraphs, 0xFFFF));
      arena_resize(m, psp, keep);
      m.mem().write16({psp, prefix::kMemoryTop}, static_cast<uint16_t>(psp + arena_block_size(m, psp)));
    } else {
      arena_free_owned(m, psp);
    }
  } else if (resident) {
    uint32_t free_start = std::min<uint32_t>(psp + end.keep_paragraphs, memory_top(m));
    m.mem().write16(kDos1FreeStart, static_cast<uint16_t>(free_start));
  }
  m.set_vector(0x22, m.mem().read_far({psp, prefix::kTerminate}));
  m.set_vector(0x23, m.mem().read_far({psp, prefix::kBreak}));
  m.set_vector(0x24, m.mem().read_far({psp, prefix::kCritical}));
  if (!resident) dos_files(m).close_all();
}

void end_process(Machine&, uint8_t code, ExitType type) { throw ProgramEnd{code, type, 0}; }

void keep_process(Machine&, uint32_t paragraphs, uint8_t code) {
  throw ProgramEnd{code, ExitType::resident, paragraphs};
}

void return_to_prefix(Machine& m, uint16_t psp, Regs r) {
  if (m.mem().read8({psp, prefix::kEnd}) != kIntOpcode)
    throw std::logic_error("offset 0 of the prefix holds no interrupt instruction");
  dos_state(m).code_seg = psp;
  m.int86(m.mem().read8({psp, prefix::kEnd + 1}), r);
  // The processor would go on at offset 2, which holds data, not code.
  throw std::logic_error("the interrupt at offset 0 of the prefix returned");
}

void dos_keep_interrupt(Machine& m, Regs& r, FarPtr) { keep_process(m, (uint32_t{r.dx} + 15) / 16, 0); }

namespace int21 {

void end_program(Machine& m, Regs&) { end_process(m, 0); }

void keep_program(Machine& m, Regs& r) { keep_process(m, r.dx, r.al()); }

void end_with_code(Machine& m, Regs& r) { end_process(m, r.al()); }

void set_current_process(Machine& m, Regs& r) { dos_state(m).current_psp = r.bx; }

void get_current_process(Machine& m, Regs& r) { r.bx = dos_state(m).current_psp; }

}  // namespace int21

}  // namespace pc
