// Video BIOS on the headless PC: modes and adapters, cursor, scrolling, character writes,
// teletype, and the shadow buffer of a multitasking environment.
#include <gtest/gtest.h>

#include "pc/calls/bios_calls.h"
#include "pc/headless/headless_pc.h"

namespace pc {
namespace {

using headless::HeadlessPc;

void put(Machine& m, int row, int col, const char* s, uint8_t attr = 0x07) {
  for (int i = 0; s[i]; ++i) {
    video_set_cursor(m, static_cast<uint8_t>(row), static_cast<uint8_t>(col + i));
    video_write_char_attr(m, static_cast<uint8_t>(s[i]), attr, 1);
  }
}

TEST(Video, AdaptersGiveTheirModesAndDataArea) {
  struct Case {
    Adapter adapter;
    uint8_t asked;
    uint8_t mode;
    uint16_t ega_pointer_nonzero;
    uint16_t shape;
  };
  const Case cases[] = {
      {Adapter::monochrome, 3, 7, 0, 0x0B0C},
      {Adapter::colour, 3, 3, 0, 0x0607},
      {Adapter::enhanced_colour, 1, 1, 1, 0x0607},
  };
  for (const Case& c : cases) {
    HeadlessPc pc({c.adapter, c.asked});
    Machine& m = pc.machine();
    EXPECT_EQ(video_get_mode(m).mode, c.mode);
    EXPECT_EQ(m.mem().read32(bios_data(bda::kSavePointer)) != 0, c.ega_pointer_nonzero != 0);
    EXPECT_EQ(video_get_cursor(m).shape, c.shape);
    // A monochrome adapter refuses colour modes and a colour adapter refuses mode 7.
    video_set_mode(m, c.adapter == Adapter::monochrome ? 3 : 7);
    EXPECT_EQ(video_get_mode(m).mode, c.mode);
  }
  HeadlessPc forty({Adapter::enhanced_colour, 0});
  EXPECT_EQ(video_get_mode(forty.machine()).columns, 40);
}

TEST(Video, ScrollUpAndDownInAWindow) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  put(m, 0, 0, "AAAA");
  put(m, 1, 0, "BBBB");
  put(m, 2, 0, "CCCC");
  video_scroll(m, true, 1, 0x1F, 0, 1, 2, 2);  // rows 0-2, columns 1-2
  EXPECT_EQ(pc.text(0, 0, 4), "ABBA");
  EXPECT_EQ(pc.text(1, 0, 4), "BCCB");
  EXPECT_EQ(pc.text(2, 0, 4), "C  C");
  EXPECT_EQ(pc.attr_at(2, 1), 0x1F);
  video_scroll(m, false, 0, 0x70, 0, 0, 24, 79);  // AL 0 blanks the whole window
  EXPECT_EQ(pc.screen_text(), std::string(24, '\n'));
  EXPECT_EQ(pc.attr_at(24, 79), 0x70);
}

TEST(Video, TeletypeWrapsScrollsAndHandlesControls) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  video_set_cursor(m, 24, 78);
  for (char c : std::string("xyz")) video_teletype(m, static_cast<uint8_t>(c));
  EXPECT_EQ(pc.text(23, 78, 2), "xy");  // the screen scrolled when the row ran out
  EXPECT_EQ(pc.text(24, 0, 1), "z");
  for (char c : std::string("\b\bQ\rR\n")) video_teletype(m, static_cast<uint8_t>(c));
  EXPECT_EQ(pc.text(23, 0, 1), "R");
  EXPECT_EQ(pc.cursor().row, 24);
  EXPECT_EQ(pc.cursor().column, 1);
  video_teletype(m, 0x07);
  ASSERT_EQ(pc.sounds().size(), 1u);
  EXPECT_EQ(pc.sounds()[0].hz, 896u);
}

TEST(Video, WriteCharactersKeepsOrSetsAttributes) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  video_set_cursor(m, 5, 10);
  video_write_char_attr(m, 'a', 0x4E, 3);
  video_write_char(m, 'b', 2);
  EXPECT_EQ(pc.text(5, 10, 3), "bba");
  EXPECT_EQ(pc.attr_at(5, 12), 0x4E);
  EXPECT_EQ(video_read_cell(m), 0x4E62);
  EXPECT_EQ(pc.cursor().column, 10);  // 09h and 0Ah leave the cursor
}

TEST(Video, ShadowBufferReachesTheDisplayOnlyThroughUpdate) {
  HeadlessPc plain;
  EXPECT_EQ(video_shadow_buffer(plain.machine(), {kColourVideoSeg, 0}), (FarPtr{kColourVideoSeg, 0}));

  MachineConfig cfg;
  cfg.multitasking_shadow = true;
  HeadlessPc pc(cfg);
  Machine& m = pc.machine();
  FarPtr shadow = video_shadow_buffer(m, {kColourVideoSeg, 0});
  EXPECT_NE(shadow.seg, kColourVideoSeg);
  m.mem().write16(shadow.plus(160), 0x1E41);  // row 1, column 0
  m.mem().write16(shadow.plus(162), 0x1E42);
  EXPECT_EQ(pc.text(1, 0, 2), "  ");
  video_update_shadow(m, shadow.plus(160), 1);
  EXPECT_EQ(pc.text(1, 0, 2), "A ");
  EXPECT_EQ(pc.attr_at(1, 0), 0x1E);
}

TEST(Video, ScreenTextShowsCodePage437AsUnicode) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  const char glyphs[] = {static_cast<char>(0xC9), static_cast<char>(0xCD), 0x01, static_cast<char>(0xE1), 0};
  put(m, 0, 0, glyphs);
  EXPECT_EQ(pc.text(0, 0, 4), "╔═☺ß");
}

}  // namespace
}  // namespace pc
