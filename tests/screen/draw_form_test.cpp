// Drawing forms: the area the header clears, the border colour, and the items over it.
#include <gtest/gtest.h>

#include "pc/machine/address_map.h"
#include "screen/form.h"
#include "screen/text_output.h"
#include "screen/video.h"
#include "screen_rig.h"

namespace screen {
namespace {

using namespace testing;

void dot_the_screen(Rig& r) {
  for (int row = 1; row <= 25; ++row) put_text_attr(r.s, row, 1, 0x02, std::string(80, '.').c_str());
}

uint8_t border(Rig& r) { return r.m().mem().read8(pc::bios_data(pc::bda::kPalette)) & 0x1F; }

TEST(DrawForm, TheHeaderGivesTheClearedAreaItsAttributeAndTheBorder) {
  struct Case {
    const char* name;
    bool header;
    uint16_t position;
    uint8_t attribute;
    int top, left;  // of the cleared area, down to row 25 and across to column 80
    uint8_t border;
  };
  const Case cases[] = {
      {"no header", false, 0, 0, 1, 1, 0},
      {"header at 0", true, 0, 0x70, 1, 1, 7},
      {"header at row 23", true, 1761, 0x1F, 23, 1, 1},
      {"header inside a row", true, linear(5, 11), 0x4E, 5, 11, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    dot_the_screen(r);
    Form f;
    f.item(0x00, linear(25, 70), 3, "abc", 0x0F);
    if (c.header) f.item(kind::kHeader, c.position, 0, nullptr, c.attribute);
    set_cursor(r.s, 10, 10);
    draw_form(r.s, f.first());
    uint8_t attribute = c.header ? c.attribute : 0x07;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (row == 25 && column >= 70 && column <= 72) continue;
        bool cleared = row >= c.top && column >= c.left;
        ASSERT_EQ(r.ch(row, column), cleared ? ' ' : '.') << row << "," << column;
        ASSERT_EQ(r.attr(row, column), cleared ? attribute : 0x02) << row << "," << column;
      }
    }
    EXPECT_EQ(r.text(25, 70, 3), "abc");
    EXPECT_EQ(border(r), c.border);
    EXPECT_EQ(r.cursor(), (std::pair{1, 1}));
  }
}

TEST(DrawForm, ItemsGetTheirAttributeOverTheirLengthAndTheirWholeText) {
  Rig r;
  Form f;
  f.item(kind::kHeader, 0, 0, nullptr, 0x17);
  f.item(0x00, linear(2, 1), 4, "Name:", 0x1F);       // text longer than the item
  f.item(0x05, linear(2, 78), 6, "ab", 0x70);         // runs on into row 3
  f.item(0x05, linear(4, 1), 3, nullptr, 0x4F);       // attributes only
  f.item(0x85, linear(5, 1), 2, "hi", 0x30);          // drawn in both builds: only 80h is not
  f.item(kind::kHeader, linear(6, 1), 3, "no", 0x60);  // a second header is not drawn either
  draw_form(r.s, f.first());
  EXPECT_EQ(r.text(2, 1, 6), "Name: ");
  EXPECT_EQ(r.attr(2, 4), 0x1F);
  EXPECT_EQ(r.attr(2, 5), 0x17);
  EXPECT_EQ(r.text(2, 78, 3), "ab ");
  EXPECT_EQ(r.attr(3, 3), 0x70);
  EXPECT_EQ(r.attr(3, 5), 0x17);
  EXPECT_EQ(r.text(4, 1, 3), "   ");
  EXPECT_EQ(r.attr(4, 3), 0x4F);
  EXPECT_EQ(r.text(5, 1, 2), "hi");
  EXPECT_EQ(r.text(6, 1, 2), "  ");
  EXPECT_EQ(r.attr(6, 1), 0x17);
}

TEST(DrawForm, MonochromeKeepsItsBorder) {
  Rig r({pc::Adapter::monochrome, 7});
  uint8_t palette = r.m().mem().read8(pc::bios_data(pc::bda::kPalette));
  Form f;
  f.item(kind::kHeader, 0, 0, nullptr, 0x70);
  draw_form(r.s, f.first());
  EXPECT_EQ(r.m().mem().read8(pc::bios_data(pc::bda::kPalette)), palette);
  EXPECT_EQ(r.attr(12, 40), 0x70);
}

}  // namespace
}  // namespace screen
