// Processes: the prefix a program starts with, the current process, the ways a program ends
// or stays resident (DOS 1 and later), and programs run one after another on one machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/calls/dos_calls.h"
#include "pc/dos/dos_memory.h"
#include "pc/dos/dos_process.h"
#include "pc/dos/installed_dos.h"
#include "pc/headless/headless_pc.h"

namespace pc {
namespace {

using headless::HeadlessPc;

MachineConfig dos(uint8_t major, uint8_t minor = 0) {
  MachineConfig cfg;
  cfg.dos_major = major;
  cfg.dos_minor = minor;
  return cfg;
}

std::string bytes_at(const Machine& m, FarPtr p, std::size_t n) {
  std::string out(n, '\0');
  m.mem().copy_out(out.data(), p, n);
  return out;
}

uint16_t largest_free(Machine& m) {
  Regs r;
  r.ax = 0x4800;
  r.bx = 0xFFFF;
  m.int86(0x21, r);
  return r.bx;
}

// What a program saw of its own prefix.
struct Seen {
  uint16_t psp = 0;
  std::string prefix;
};
Seen start(HeadlessPc& pc, std::string_view tail) {
  Seen seen;
  pc.run(
      [&](Machine& m) {
        seen.psp = m.process().psp;
        seen.prefix = bytes_at(m, {seen.psp, 0}, 0x100);
        return 0;
      },
      tail);
  return seen;
}
uint16_t word(const std::string& s, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

TEST(Process, PrefixHoldsTheTailTheEndInstructionAndTheMemoryTop) {
  for (uint8_t major : {1, 2, 3}) {
    HeadlessPc pc(dos(major, major == 3 ? 30 : 0));
    Machine& m = pc.machine();
    FarPtr v22 = m.vector(0x22), v23 = m.vector(0x23), v24 = m.vector(0x24);
    Seen s = start(pc, " 20 P=2");
    SCOPED_TRACE(int{major});
    EXPECT_EQ(s.prefix.substr(0, 2), "\xCD\x20");
    EXPECT_EQ(s.prefix.substr(0x80, 9), std::string("\x07 20 P=2\r", 9));
    EXPECT_EQ(word(s.prefix, 0x0A), v22.off);
    EXPECT_EQ(word(s.prefix, 0x0C), v22.seg);
    EXPECT_EQ(word(s.prefix, 0x0E), v23.off);
    EXPECT_EQ(word(s.prefix, 0x12), v24.off);
    if (major == 1) {
      // DOS 1 loads at its free start and gives the program all memory above it.
      EXPECT_EQ(s.psp, kArenaStartSeg);
      EXPECT_EQ(word(s.prefix, 0x02), 0xA000);
      EXPECT_EQ(word(s.prefix, 0x2C), 0);
    } else {
      // The environment block comes first, then the largest block; the top word ends it.
      uint16_t env = word(s.prefix, 0x2C);
      EXPECT_EQ(env, kArenaStartSeg + 1);
      EXPECT_EQ(s.psp, env + 10 + 1);
      EXPECT_EQ(word(s.prefix, 0x02), 0xA000);
      EXPECT_EQ(word(s.prefix, 0x16), s.psp);  // started by the shell, which is its own parent
      EXPECT_EQ(bytes_at(m, {env, 0}, 25), std::string("COMSPEC=C:\\COMMAND.COM\0\0", 25));
    }
  }
}

TEST(Process, FileControlBlocksHoldTheFirstTwoParameters) {
  struct Case {
    const char* tail;
    const char* fcb1;  // drive byte and the eleven name bytes
    const char* fcb2;
  };
  const std::vector<Case> cases = {
      {" 20 P=2",
       "\0" "20         ",
       "\0" "P          "},
      {" P=2 20",
       "\0" "P          ",
       "\0" "20         "},
      {" ?",
       "\0" "?          ",
       "\0" "           "},
      {"",
       "\0" "           ",
       "\0" "           "},
      {"  a:report.txt  b:*.c",
       "\x01" "REPORT  TXT",
       "\x02" "????????C  "},
      {" 20X 7",
       "\0" "20X        ",
       "\0" "7          "},
  };
  HeadlessPc pc;
  for (const Case& c : cases) {
    Seen s = start(pc, c.tail);
    EXPECT_EQ(s.prefix.substr(0x5C, 12), std::string(c.fcb1, 12)) << c.tail;
    EXPECT_EQ(s.prefix.substr(0x6C, 12), std::string(c.fcb2, 12)) << c.tail;
  }
}

TEST(Process, CurrentProcessFunctionsFollowTheVersion) {
  struct Case {
    uint8_t major, minor;
    bool get51, get62;
  };
  for (Case c : {Case{1, 0, false, false}, Case{2, 11, true, false}, Case{3, 30, true, true}}) {
    HeadlessPc pc(dos(c.major, c.minor));
    pc.run([&](Machine& m) {
      uint16_t psp = m.process().psp;
      for (uint8_t fn : {0x51, 0x62}) {
        Regs r;
        r.set_ah(fn);
        r.bx = 0x1234;
        m.int86(0x21, r);
        bool answers = fn == 0x51 ? c.get51 : c.get62;
        EXPECT_EQ(r.bx, answers ? psp : 0x1234) << int{c.major} << " " << int{fn};
      }
      if (c.major >= 2) {
        Regs r;
        r.set_ah(0x50);
        r.bx = 0x4321;
        m.int86(0x21, r);
        EXPECT_EQ(dos_state(m).current_psp, 0x4321);
        r.set_ah(0x50);
        r.bx = psp;
        m.int86(0x21, r);
      }
      return 0;
    });
    EXPECT_EQ(dos_state(pc.machine()).current_psp, 0) << "back to no process";
  }
}

TEST(Process, ProgramsRunOneAfterAnotherInTheSameMemory) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  uint16_t free_before = largest_free(m);
  std::vector<uint16_t> psps;
  for (int run = 0; run < 3; ++run) {
    int code = pc.run([&](Machine& mm) -> int {
      psps.push_back(mm.process().psp);
      dos_set_vector(mm, 0x23, {0x1234, 0x5678});  // DOS puts it back at the end
      dos_exit(mm, static_cast<uint8_t>(40 + psps.size()));
    });
    EXPECT_EQ(code, 40 + run + 1);
  }
  EXPECT_EQ(psps, (std::vector<uint16_t>{psps[0], psps[0], psps[0]}));
  EXPECT_EQ(largest_free(m), free_before);
  EXPECT_NE(m.vector(0x23), (FarPtr{0x1234, 0x5678}));
}

// A program that keeps part of its memory in one of the ways DOS offers.
struct KeepCase {
  const char* how;
  uint8_t major;
  uint16_t dx;
  uint16_t kept;  // paragraphs
};

void keep(Machine& m, const KeepCase& c) {
  Regs r;
  r.dx = c.dx;
  if (std::string(c.how) == "31h") {
    r.ax = 0x3100;
    m.int86(0x21, r);
  } else if (std::string(c.how) == "27h") {
    m.int86(0x27, r);
  } else {  // the interrupt at offset 0 of the prefix, patched to 27h
    uint16_t psp = m.process().psp;
    m.mem().write8({psp, 1}, 0x27);
    return_to_prefix(m, psp, r);
  }
}

TEST(Process, KeepingMemoryResidentPutsTheNextProgramAboveIt) {
  const std::vector<KeepCase> cases = {
      {"31h", 3, 0x0123, 0x0123},    {"27h", 3, 0x1001, 0x0101}, {"27h", 3, 0xFFFF, 0x1000},
      {"offset 0", 3, 0x0660, 0x66}, {"27h", 1, 0x1001, 0x0101}, {"offset 0", 1, 0x0660, 0x66},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " DOS " + std::to_string(c.major));
    HeadlessPc pc(dos(c.major, c.major == 3 ? 30 : 0));
    Machine& m = pc.machine();
    uint16_t first = 0;
    pc.run([&](Machine& mm) {
      first = mm.process().psp;
      keep(mm, c);
      ADD_FAILURE() << "the program went on";
      return 1;
    });
    Seen second = start(pc, "");
    if (c.major == 1) {
      EXPECT_EQ(second.psp, first + c.kept);
      EXPECT_EQ(m.mem().read16(kDos1FreeStart), first + c.kept);
    } else {
      // The kept block, then the next program's environment block and its own.
      EXPECT_EQ(arena_block_size(m, first), c.kept);
      EXPECT_EQ(m.mem().read16({first, prefix::kMemoryTop}), first + c.kept);
      EXPECT_EQ(second.psp, first + c.kept + 1 + 10 + 1);
    }
  }
}

TEST(Process, EndsThatDoNotKeepFreeTheProgram) {
  struct Case {
    const char* how;
    uint8_t major;
  };
  for (Case c :
       {Case{"4Ch", 3}, Case{"20h", 3}, Case{"00h", 3}, Case{"offset 0", 3}, Case{"20h", 1}, Case{"offset 0", 1}}) {
    SCOPED_TRACE(std::string(c.how) + " DOS " + std::to_string(c.major));
    HeadlessPc pc(dos(c.major, c.major == 3 ? 30 : 0));
    Machine& m = pc.machine();
    Seen first = start(pc, "");
    pc.run([&](Machine& mm) {
      Regs r;
      std::string how = c.how;
      if (how == "4Ch") {
        r.ax = 0x4C00;
        mm.int86(0x21, r);
      } else if (how == "00h") {
        mm.int86(0x21, r);
      } else if (how == "20h") {
        mm.int86(0x20, r);
      } else {
        return_to_prefix(mm, mm.process().psp, r);
      }
      ADD_FAILURE() << "the program went on";
      return 1;
    });
    EXPECT_EQ(start(pc, "").psp, first.psp);
    if (c.major == 1) {
      EXPECT_EQ(m.mem().read16(kDos1FreeStart), kArenaStartSeg);
    }
  }
}

TEST(Process, AnotherProgramCanEndAResidentOne) {
  // The resident's prefix is made current, then ended: its memory goes, ours was freed by us.
  HeadlessPc pc;
  Machine& m = pc.machine();
  uint16_t free_before = largest_free(m);
  uint16_t resident = 0;
  pc.run([&](Machine& mm) {
    resident = mm.process().psp;
    Regs r;
    r.ax = 0x3100;
    r.dx = 0x80;
    mm.int86(0x21, r);
    return 1;
  });
  int code = pc.run([&](Machine& mm) {
    uint16_t psp = mm.process().psp;
    for (uint16_t block : {mm.mem().read16({psp, prefix::kEnvironment}), psp}) {
      Regs r;
      r.set_ah(0x49);
      r.es = block;
      mm.int86(0x21, r);
      EXPECT_FALSE(r.carry());
    }
    Regs r;
    r.set_ah(0x50);
    r.bx = resident;
    mm.int86(0x21, r);
    r.ax = 0x4C07;
    mm.int86(0x21, r);
    return 1;
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(largest_free(m), free_before);
}

TEST(Process, AProgramThatDoesNotFitIsNotStarted) {
  MachineConfig cfg;
  cfg.memory_kb = 64;  // less than a prefix and a data segment above DOS
  HeadlessPc pc(cfg);
  bool ran = false;
  EXPECT_EQ(pc.run([&](Machine&) {
    ran = true;
    return 0;
  }),
            kNotLoaded);
  EXPECT_FALSE(ran);
  EXPECT_EQ(pc.row_text(0).substr(0, 32), "Program too big to fit in memory");
  EXPECT_EQ(pc.machine().mem().read16(bios_data(bda::kMemorySizeKb)), 64);
}

TEST(Process, ReturningToAPrefixWithoutAnEndIsAFault) {
  HeadlessPc pc;
  EXPECT_THROW(pc.run([](Machine& m) -> int {
    m.mem().write8({m.process().psp, 1}, 0x11);  // the equipment service returns
    return_to_prefix(m, m.process().psp, {});
  }),
               std::logic_error);
}

}  // namespace
}  // namespace pc
