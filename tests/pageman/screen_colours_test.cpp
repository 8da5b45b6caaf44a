// The screen layer in the video modes: window colours, the colour keys and their repaint, and
// the positions of the 40-column modes.
#include "pageman/colours.h"
#include "viewer_fixture.h"

namespace pageman::test {
namespace {

TEST(Colours, TheBackgroundSkipsBothForegroundColours) {
  struct Case {
    uint8_t text, selected, background, expected;
  };
  const Case cases[] = {
      {7, 15, 6, 0},  // 7 is skipped, 8 wraps to 0
      {2, 3, 1, 4},   // 2 and 3 are skipped
      {7, 15, 0, 1}, {0, 1, 7, 2},   // wraps, then skips 0 and 1
      {12, 9, 7, 0},  // bright colours never clash with a background
  };
  pc::headless::HeadlessPc pc;
  for (const Case& c : cases) {
    Viewer v(pc.machine());
    v.screen.text_colour = c.text;
    v.screen.selected_colour = c.selected;
    v.screen.background_colour = c.background;
    next_background_colour(v);
    EXPECT_EQ(v.screen.background_colour, c.expected)
        << int(c.text) << " " << int(c.selected) << " " << int(c.background);
  }
}

class ScreenTest : public ViewerTest {
 protected:
  ScreenTest() { write_document(make_document(numbered_topics(3, 30))); }
};

TEST_F(ScreenTest, TheColourKeysInEachVideoMode) {
  struct Case {
    const char* what;
    pc::MachineConfig config;
    int marker_column;
    uint8_t normal, selected;               // at start
    uint8_t after_f5, after_f7, after_f9;   // normal, selected, normal
  };
  const Case cases[] = {
      {"mode 3", {}, 20, 0x17, 0x1F, 0x18, 0x10, 0x28},
      {"mode 1", {pc::Adapter::colour, 1}, 1, 0x17, 0x1F, 0x18, 0x10, 0x28},
      {"mode 2: black background", {pc::Adapter::colour, 2}, 20, 0x07, 0x0F, 0x08, 0x00, 0x18},
      {"mode 0: black background", {pc::Adapter::colour, 0}, 1, 0x07, 0x0F, 0x08, 0x00, 0x18},
      {"mode 7: the keys do nothing", {pc::Adapter::monochrome, 7}, 20, 0x07, 0x0F, 0x07, 0x0F, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_pc(c.config);
    int entry = c.marker_column + 1;
    auto colours = [&](uint8_t normal, uint8_t selected) {
      return [&, normal, selected, entry] {
        EXPECT_EQ(pc().attr_at(1, entry), normal);
        EXPECT_EQ(pc().attr_at(10, 0), normal);
        EXPECT_EQ(pc().attr_at(0, entry), selected);
        EXPECT_EQ(pc().attr_at(0, c.marker_column), selected);
        EXPECT_EQ(pc().attr_at(21, 3), 0x07);
        EXPECT_EQ(pc().attr_at(23, 3), 0x0F);
      };
    };
    then(colours(c.normal, c.selected));
    then([&] { mark_cell(21, 3); });
    pc().key(key::f(5));
    then(colours(c.after_f5, c.selected));
    then([&] {
      EXPECT_EQ(cell_marked(21, 3), c.config.video_mode == 7) << "a colour change clears and paints the screen";
    });
    pc().key(key::f(7));
    then(colours(c.after_f5, c.after_f7));
    pc().key(key::f(9));
    then(colours(c.after_f9, static_cast<uint8_t>((c.after_f9 & 0xF0) | (c.after_f7 & 0x0F))));
    pc().key(key::kEsc);
    run();
  }
}

TEST_F(ScreenTest, SixteenStepsBringAColourBack) {
  make_pc();
  for (int i = 0; i < 16; ++i) pc().keys({key::f(5), key::f(7)});
  then([&] {
    EXPECT_EQ(pc().attr_at(1, 21), 0x17);
    EXPECT_EQ(pc().attr_at(0, 21), 0x1F);
  });
  pc().key(key::kEsc);
  run();
}

TEST_F(ScreenTest, FortyColumnModesUseTheirOwnPositions) {
  make_pc({pc::Adapter::colour, 1});
  pc().key(key::f(2));
  then([&] {
    EXPECT_EQ(at(0, 0, 9), " >Topic 1");
    EXPECT_EQ(at(22, 1, 38), "Use ↓ or ↑ to select; press Enter ◄─┘.");
    EXPECT_EQ(at(23, 1, 37), "Choose last topic to print; press F4.");
    EXPECT_EQ(at(24, 1, 38), "F1-Help     F6-Print All      Esc-Menu");
  });
  pc().keys({key::f(4)});
  then([&] {
    EXPECT_EQ(at(9, 8, 23), "Align paper in printer.");
    EXPECT_EQ(at(11, 1, 38), "Press Enter to print or Esc to cancel.");
  });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

}  // namespace
}  // namespace pageman::test
