// Telling the BIOS teletype's writes from a program's own writes into display memory.
#include "pc/host/terminal/teletype_image.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine/address_map.h"
#include "pc/calls/bios_calls.h"
#include "pc/headless/headless_pc.h"

namespace pc::host {
namespace {

class TeletypeImageTest : public ::testing::Test {
 protected:
  TeletypeImageTest() { image.reset(cells(), 25, 80); }

  const uint8_t* cells() { return m.mem().linear(uint32_t{kColourVideoSeg} << 4); }
  CellPosition cursor() {
    uint16_t w = m.mem().read16(bios_data(bda::kCursorPos));
    return {w >> 8, w & 0xFF};
  }
  // Writes through the BIOS teletype; true when the image still explains display memory.
  bool print(const std::string& text) {
    bool all = true;
    for (char c : text) {
      CellPosition before = cursor();
      video_teletype(m, static_cast<uint8_t>(c));
      all = image.after_teletype(cells(), static_cast<uint8_t>(c), before) && all;
    }
    return all;
  }
  void poke(int row, int col, uint8_t ch) {
    m.mem().write8({kColourVideoSeg, static_cast<uint16_t>((row * 80 + col) * 2)}, ch);
  }

  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  TeletypeImage image;
};

TEST_F(TeletypeImageTest, TeletypeTextIsNoDirectAccess) {
  EXPECT_TRUE(print("Usage: PROGRAM name\r\n\tand more\b\b!\r\n\x07"));
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
  EXPECT_TRUE(print(lines)) << "scrolling at the bottom";
  EXPECT_TRUE(print(std::string(200, 'w'))) << "wrapping past the last column of the last row";
  EXPECT_TRUE(image.matches(cells()));
}

TEST_F(TeletypeImageTest, ProgramWritesAreSeen) {
  print("hello");
  poke(10, 10, 'X');
  EXPECT_FALSE(image.matches(cells()));
  EXPECT_FALSE(print("!")) << "seen at the next teletype character too";
  EXPECT_TRUE(print("?")) << "the image follows memory afterwards";
}

TEST_F(TeletypeImageTest, ProgramWriteBeforeAScrollIsSeen) {
  for (int i = 0; i < 24; ++i) print("x\r\n");
  poke(5, 0, 'P');
  EXPECT_FALSE(print("\n"));
}

TEST_F(TeletypeImageTest, WriteAtTheCursorWithAnotherCharacterIsSeen) {
  poke(0, 0, 'Q');  // where the teletype will write next
  EXPECT_FALSE(print("\r"));
}

}  // namespace
}  // namespace pc::host
