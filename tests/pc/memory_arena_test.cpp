// The memory arena: allocation, freeing and resizing through functions 48h-4Ah, the chain of
// control blocks they leave, and DOS 1, which has none of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos/dos_memory.h"
#include "pc/headless/headless_pc.h"

namespace pc {
namespace {

using headless::HeadlessPc;

struct Call {
  bool ok;
  uint16_t ax, bx;
};

Call dos_memory(Machine& m, uint8_t fn, uint16_t bx, uint16_t es = 0) {
  Regs r;
  r.set_ah(fn);
  r.bx = bx;
  r.es = es;
  m.int86(0x21, r);
  return {!r.carry(), r.ax, r.bx};
}
Call allocate(Machine& m, uint16_t paragraphs) { return dos_memory(m, 0x48, paragraphs); }
Call release(Machine& m, uint16_t segment) { return dos_memory(m, 0x49, 0, segment); }
Call resize(Machine& m, uint16_t segment, uint16_t paragraphs) { return dos_memory(m, 0x4A, paragraphs, segment); }

// The chain as "owner:size" per block, free blocks as "-:size", the last one marked with Z.
std::string chain(const Machine& m) {
  std::string out;
  uint16_t at = kArenaStartSeg;
  for (int guard = 0; guard < 100; ++guard) {
    uint8_t sig = m.mem().read8({at, mcb::kSignature});
    uint16_t owner = m.mem().read16({at, mcb::kOwner});
    uint16_t size = m.mem().read16({at, mcb::kSize});
    out += (owner ? std::to_string(owner) : std::string("-")) + ":" + std::to_string(size);
    if (sig == mcb::kLast) return out + "Z";
    out += " ";
    at = static_cast<uint16_t>(at + 1 + size);
  }
  return out + "...";
}

constexpr uint16_t kFirst = kArenaStartSeg + 1;
constexpr uint16_t kAll = 0xA000 - kArenaStartSeg - 1;  // 640 KB less the arena's first control block

TEST(MemoryArena, FirstFitSplitsAndJoinsBlocks) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  EXPECT_EQ(chain(m), "-:" + std::to_string(kAll) + "Z");
  Call a = allocate(m, 100), b = allocate(m, 200), c = allocate(m, 50);
  ASSERT_TRUE(a.ok && b.ok && c.ok);
  EXPECT_EQ(a.ax, kFirst);
  EXPECT_EQ(b.ax, kFirst + 101);
  EXPECT_EQ(c.ax, kFirst + 101 + 201);
  ASSERT_TRUE(release(m, b.ax).ok);
  // First fit: 150 paragraphs go into the hole, 60 no longer fit what is left of it.
  Call d = allocate(m, 150), e = allocate(m, 60);
  EXPECT_EQ(d.ax, b.ax);
  EXPECT_EQ(e.ax, c.ax + 51);
  EXPECT_EQ(chain(m), "8:100 8:150 -:49 8:50 8:60 -:" + std::to_string(kAll - 100 - 150 - 49 - 50 - 60 - 5) + "Z");
  // Freeing the neighbours of a free block joins them into one.
  ASSERT_TRUE(release(m, d.ax).ok);
  ASSERT_TRUE(release(m, c.ax).ok);
  EXPECT_EQ(allocate(m, 0xFFFF).bx, kAll - 100 - 251 - 60 - 3);
  EXPECT_EQ(chain(m), "8:100 -:251 8:60 -:" + std::to_string(kAll - 100 - 251 - 60 - 3) + "Z");
}

TEST(MemoryArena, FailuresReportTheLargestBlockAndTheError) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  struct Case {
    const char* what;
    Call call;
    Call expected;
  };
  uint16_t a = allocate(m, 0x100).ax;
  uint16_t b = allocate(m, 0x100).ax;
  const std::vector<Case> cases = {
      {"more than there is", allocate(m, 0xFFFF), {false, 8, static_cast<uint16_t>(kAll - 0x202)}},
      {"grow into a used block", resize(m, a, 0x101), {false, 8, 0x100}},
      {"free a segment that is no block", release(m, a + 1), {false, 9, 0}},
      {"resize a segment that is no block", resize(m, 0x5000, 1), {false, 9, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call.ok, c.expected.ok) << c.what;
    EXPECT_EQ(c.call.ax, c.expected.ax) << c.what;
    if (c.expected.ax == 8) {
      EXPECT_EQ(c.call.bx, c.expected.bx) << c.what;
    }
  }
  // A broken chain is reported, not walked past.
  m.mem().write8({static_cast<uint16_t>(b - 1), mcb::kSignature}, 'X');
  EXPECT_EQ(allocate(m, 1).ax, 7);
  EXPECT_EQ(release(m, b).ax, 7);
}

TEST(MemoryArena, ResizeGrowsIntoFreeSpaceAndShrinksInPlace) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  uint16_t a = allocate(m, 0x100).ax;
  uint16_t b = allocate(m, 0x100).ax;
  ASSERT_TRUE(release(m, b).ok);
  ASSERT_TRUE(resize(m, a, 0x180).ok);
  EXPECT_EQ(allocate(m, 0x10).ax, a + 0x181);
  Call too_far = resize(m, a, 0x200);
  EXPECT_EQ(too_far.ax, 8);
  EXPECT_EQ(too_far.bx, 0x180);
  ASSERT_TRUE(resize(m, a, 0x20).ok);
  EXPECT_EQ(allocate(m, 0x100).ax, a + 0x21);
}

TEST(MemoryArena, BlocksAreChargedToTheCurrentProcessAndFreedAtItsEnd) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  uint16_t before = allocate(m, 0xFFFF).bx;
  uint16_t owner = 0, psp = 0;
  pc.run([&](Machine& mm) {
    psp = mm.process().psp;
    // The program holds the largest block; give most of it back to allocate from.
    EXPECT_TRUE(resize(mm, psp, 0x1100).ok);
    uint16_t block = allocate(mm, 0x40).ax;
    owner = mm.mem().read16({static_cast<uint16_t>(block - 1), mcb::kOwner});
    return 0;
  });
  EXPECT_EQ(owner, psp);
  EXPECT_EQ(allocate(m, 0xFFFF).bx, before);
}

TEST(MemoryArena, DosOneHasNoArenaButAFreeStart) {
  MachineConfig cfg;
  cfg.dos_major = 1;
  cfg.dos_minor = 0;
  HeadlessPc pc(cfg);
  Machine& m = pc.machine();
  EXPECT_EQ(m.mem().read16(kDos1FreeStart), kArenaStartSeg);
  EXPECT_EQ(m.vector(0x27).seg, kDosSeg);  // where programs look for it
  for (uint8_t fn : {0x48, 0x49, 0x4A}) {
    Regs r;
    r.ax = static_cast<uint16_t>(fn << 8 | 0x55);
    r.bx = 0x10;
    m.int86(0x21, r);
    EXPECT_EQ(r.al(), 0) << int{fn};
    EXPECT_FALSE(r.carry()) << int{fn};
  }
}

}  // namespace
}  // namespace pc
