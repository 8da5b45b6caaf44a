// Cursor position and shapes, clearing and the border colour, counted from 1.
#include <gtest/gtest.h>

#include "pc/machine/address_map.h"
#include "screen/text_output.h"
#include "screen/video.h"
#include "screen_rig.h"

namespace screen {
namespace {

using namespace testing;

TEST(Video, CursorCountsFromOne) {
  Rig r;
  set_cursor(r.s, 25, 80);
  // The headless PC counts rows and columns from 0, the screen functions from 1, hence 24 and 79
  // for 25 and 80.
  EXPECT_EQ(r.pc.cursor().row, 24);
  EXPECT_EQ(r.pc.cursor().column, 79);
  int row = 0, column = 0;
  get_cursor(r.s, row, column);
  EXPECT_EQ(row, 25);
  EXPECT_EQ(column, 80);
  EXPECT_EQ(screen_columns(r.s), 80);
}

TEST(Video, CursorShapesFollowTheMode) {
  struct Case {
    const char* name;
    pc::MachineConfig config;
    uint16_t applied;
  };
  const Case cases[] = {
      {"monochrome", {pc::Adapter::monochrome, 7}, 0x0B0C},
      {"colour", {pc::Adapter::colour, 3}, 0x0506},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.config);
    // Both shapes are stored whatever the mode; the one for the current mode is also applied at
    // once, the first in mode 7 and the second in mode 3.
    set_cursor_shapes(r.s, 0x0B0C, 0x0506);
    EXPECT_EQ(r.s.mono_cursor_shape, 0x0B0C);
    EXPECT_EQ(r.s.colour_cursor_shape, 0x0506);
    EXPECT_EQ(r.pc.cursor().shape, c.applied);
    hide_cursor(r.s);
    EXPECT_TRUE(r.pc.cursor().hidden);
    // Hiding sets bit 5 of the start line byte and leaves the scan lines in place, so 0x0506
    // becomes 0x2506.
    EXPECT_EQ(r.pc.cursor().shape, c.applied | 0x2000);
    restore_cursor(r.s);
    EXPECT_EQ(r.pc.cursor().shape, c.applied);
  }
}

TEST(Video, DefaultShapesAreTheLibrarysOwn) {
  Rig mono({pc::Adapter::monochrome, 7});
  // No shapes have been set on this rig, so restoring has to fall back on the built-in ones.
  restore_cursor(mono.s);
  EXPECT_EQ(mono.pc.cursor().shape, 0x0C0D);
  Rig colour;
  // Hiding first makes the restore do real work; otherwise a cursor still in its starting shape
  // could pass.
  hide_cursor(colour.s);
  restore_cursor(colour.s);
  EXPECT_EQ(colour.pc.cursor().shape, 0x0607);
}

TEST(Video, ClearScreenBlanksEverythingIn07) {
  Rig r;
  fill_window(r.s, 1, 1, 25, 80, 0x1F);
  put_text(r.s, 25, 75, "dirty");
  clear_screen(r.s);
  // Blank rows come back as empty lines, so 25 of them leave only the 24 line breaks between them.
  EXPECT_EQ(r.pc.screen_text(), std::string(24, '\n'));
  EXPECT_EQ(r.attr(1, 1), 0x07);
  EXPECT_EQ(r.attr(25, 80), 0x07);
}

TEST(Video, BorderColourIsLeftAloneInMode7) {
  Rig colour;
  set_border_colour(colour.s, 1);
  // The mask keeps the low five bits, which hold the border colour and its intensity, and leaves
  // out the palette selection above them.
  EXPECT_EQ(colour.m().mem().read8(pc::bios_data(pc::bda::kPalette)) & 0x1F, 1);
  Rig mono({pc::Adapter::monochrome, 7});
  // Compared with the value read beforehand, since the test makes no assumption about what the
  // byte holds at the start.
  uint8_t before = mono.m().mem().read8(pc::bios_data(pc::bda::kPalette));
  set_border_colour(mono.s, 1);
  EXPECT_EQ(mono.m().mem().read8(pc::bios_data(pc::bda::kPalette)), before);
}

}  // namespace
}  // namespace screen
