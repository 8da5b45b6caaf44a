// PC attributes as terminal looks, for each kind of terminal.
#include "pc/host/terminal/cell_style.h"

#include <gtest/gtest.h>

#include <set>

namespace pc::host {
namespace {

CellLook look(int pair, bool bold = false, bool underline = false, bool reverse = false, bool blink = false,
              bool blank = false) {
  return {pair, bold, underline, reverse, blink, blank};
}

TEST(CellStyle, PcColourNumbersSwapRedAndBlue) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminal_colour(pc), expected[pc]) << pc;
}

TEST(CellStyle, SixteenColourPairsGiveTheAttributesColours) {
  std::set<int> pairs;
  for (int a = 0; a < 256; ++a) {
    CellLook l = look_of(static_cast<uint8_t>(a), false, Palette::sixteen);
    ASSERT_GE(l.pair, 1);
    ASSERT_LE(l.pair, pair_count(Palette::sixteen));
    PairColours c = pair_colours(Palette::sixteen, l.pair);
    EXPECT_EQ(c.foreground, terminal_colour(a & 0x0F)) << a;
    EXPECT_EQ(c.background, terminal_colour((a >> 4) & 7)) << a;
    EXPECT_EQ(l.blink, (a & 0x80) != 0) << a;
    EXPECT_FALSE(l.bold || l.blank || l.reverse) << a;
    pairs.insert(l.pair);
  }
  EXPECT_EQ(pairs.size(), 128u);
}

TEST(CellStyle, EightColoursMakeBrightBold) {
  for (int a = 0; a < 256; ++a) {
    CellLook l = look_of(static_cast<uint8_t>(a), false, Palette::eight);
    ASSERT_GE(l.pair, 1);
    ASSERT_LE(l.pair, pair_count(Palette::eight));
    PairColours c = pair_colours(Palette::eight, l.pair);
    int fg = a & 7, bg = (a >> 4) & 7;
    EXPECT_EQ(c.background, terminal_colour(bg)) << a;
    EXPECT_NE(c.foreground, c.background) << a;
    if (fg != bg) {
      EXPECT_EQ(c.foreground, terminal_colour(fg)) << a;
    }
    EXPECT_EQ(l.bold, (a & 0x08) != 0) << a;
    EXPECT_EQ(l.blank, fg == bg && !(a & 0x08)) << a;
  }
  // Dark grey on black stays readable, as it was on the PC.
  CellLook grey = look_of(0x08, false, Palette::eight);
  EXPECT_TRUE(grey.bold);
  EXPECT_FALSE(grey.blank);
}

TEST(CellStyle, MonochromeAdapterAttributes) {
  struct Case {
    uint8_t attribute;
    CellLook look;
  } cases[] = {
      {0x07, look(0)},
      {0x0F, look(0, true)},
      {0x01, look(0, false, true)},
      {0x09, look(0, true, true)},
      {0x70, look(0, false, false, true)},
      {0x78, look(0, false, false, true)},
      {0xF0, look(0, false, false, true, true)},
      {0x87, look(0, false, false, false, true)},
      {0x00, look(0, false, false, false, false, true)},
      {0x08, look(0, false, false, false, false, true)},
      {0x88, look(0, false, false, false, true, true)},
  };
  for (const Case& c : cases)
    for (Palette p : {Palette::monochrome, Palette::sixteen})
      EXPECT_EQ(look_of(c.attribute, true, p), c.look) << std::hex << int(c.attribute);
}

TEST(CellStyle, ColourAttributesWithoutColours) {
  struct Case {
    uint8_t attribute;
    CellLook look;
  } cases[] = {
      {0x07, look(0)},
      {0x1F, look(0, true)},                              // white on blue: bright text
      {0x30, look(0, false, false, true)},                // black on cyan: a bar
      {0x4E, look(0, true)},                              // yellow on red
      {0x33, look(0, false, false, true, false, true)},   // cyan on cyan: a blank bar
      {0x00, look(0, false, false, false, false, true)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(look_of(c.attribute, false, Palette::monochrome), c.look) << std::hex << int(c.attribute);
}

}  // namespace
}  // namespace pc::host
