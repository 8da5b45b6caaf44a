// Filling the address space: bytes and display cells, inside a segment and across its end, where
// offsets wrap as they do on the processor.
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

}  // namespace
}  // namespace pc
