// Filling and reading the address space: bytes, display cells, words and far pointers, inside a
// segment and across its end and the top of memory, where addresses wrap as on the processor.
#include <gtest/gtest.h>

#include "pc/machine/memory.h"

namespace pc {
namespace {

TEST(MemoryFill, WordsLandLowByteFirstAndWrapAtTheSegmentsEnd) {
  struct Case {
    FarPtr at;
    std::size_t words;
  };
  for (Case c : {Case{{0xB800, 0}, 2000}, Case{{0xB800, 1}, 7}, Case{{0x1000, 0xFFFA}, 5}, Case{{0x2000, 0x10}, 0}}) {
    Memory m;
    m.write8(c.at.plus(static_cast<uint16_t>(2 * c.words)), 0x55);  // the byte after the block
    m.fill16(c.at, 0x1E41, c.words);
    for (std::size_t i = 0; i < c.words; ++i) {
      FarPtr cell = c.at.plus(static_cast<uint16_t>(2 * i));
      ASSERT_EQ(m.read8(cell), 0x41) << i;
      ASSERT_EQ(m.read8(cell.plus(1)), 0x1E) << i;
    }
    EXPECT_EQ(m.read8(c.at.plus(static_cast<uint16_t>(2 * c.words))), 0x55) << "nothing written past the block";
  }
}

TEST(MemoryFill, BytesOverwriteWhatDiffersAndKeepWhatAlreadyHoldsTheValue) {
  Memory m;
  m.write8({0x3000, 4099}, 0x07);
  m.write8({0x3000, 9000}, 0xAA);
  m.fill({0x3000, 0}, 0, 10000);
  EXPECT_EQ(m.read8({0x3000, 4099}), 0);
  EXPECT_EQ(m.read8({0x3000, 9000}), 0);
  m.fill({0x3000, 3}, 0xAA, 5000);
  for (uint16_t off : {3, 4, 4095, 4096, 5002}) EXPECT_EQ(m.read8({0x3000, off}), 0xAA) << off;
  EXPECT_EQ(m.read8({0x3000, 2}), 0);
  EXPECT_EQ(m.read8({0x3000, 5003}), 0);
}

// Words and double words are read low byte first; one that crosses the end of its segment goes on
// at the segment's start, and one that crosses the top of memory at address 0.
TEST(MemoryRead, WordsWrapAtTheSegmentsEndAndTheTopOfMemory) {
  struct Case {
    FarPtr at;
    uint32_t linear[4];  // where its four bytes are
  };
  for (Case c : {Case{{0x1000, 0x0010}, {0x10010, 0x10011, 0x10012, 0x10013}},
                 Case{{0x1000, 0xFFFC}, {0x1FFFC, 0x1FFFD, 0x1FFFE, 0x1FFFF}},
                 Case{{0x1000, 0xFFFD}, {0x1FFFD, 0x1FFFE, 0x1FFFF, 0x10000}},
                 Case{{0x1000, 0xFFFF}, {0x1FFFF, 0x10000, 0x10001, 0x10002}},
                 Case{{0xF000, 0xFFFE}, {0xFFFFE, 0xFFFFF, 0xF0000, 0xF0001}},
                 Case{{0xFFFF, 0x000E}, {0xFFFFE, 0xFFFFF, 0x00000, 0x00001}},
                 Case{{0xFFFF, 0x0010}, {0x00000, 0x00001, 0x00002, 0x00003}}}) {
    Memory m;
    for (int i = 0; i < 4; ++i) *m.linear(c.linear[i]) = static_cast<uint8_t>(0x11 * (i + 1));
    SCOPED_TRACE(c.at.off);
    EXPECT_EQ(m.read16(c.at), 0x2211);
    EXPECT_EQ(m.read32(c.at), 0x44332211u);
    EXPECT_EQ(m.read_far(c.at), (FarPtr{0x4433, 0x2211}));
  }
}

}  // namespace
}  // namespace pc
