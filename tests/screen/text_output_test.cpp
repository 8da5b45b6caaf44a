// Direct text output and read-back: addressing from 1 and linear, attributes kept or set, the
// cut and empty cases, and the zero bytes the reads append.
#include <gtest/gtest.h>

#include <cstring>

#include "screen/text_output.h"
#include "screen_rig.h"

namespace screen {
namespace {

using namespace testing;

TEST(TextOutput, PutTextAddressesCellsLinearlyAndKeepsAttributes) {
  Rig r;
  // The colour goes in before the text, so finding 0x4E under the letters afterwards shows that
  // put_text wrote character bytes only.
  set_attributes(r.s, 3, 1, 0x4E, 2);
  // The cell index is (row - 1) * 80 + column - 1, here 160, which is two full rows on from the
  // top left corner.
  put_text(r.s, 1, 161, "AB");  // row 3, columns 1 and 2
  EXPECT_EQ(r.text(3, 1, 3), "AB ");
  EXPECT_EQ(r.attr(3, 1), 0x4E);
  EXPECT_EQ(r.attr(3, 3), 0x07);
  // Cells 158 and 159 end row 2; the last two letters land in cells 160 and 161 and replace the
  // "AB" written above.
  put_text(r.s, 2, 79, "wxyz");  // on into the next row
  EXPECT_EQ(r.text(2, 79, 2), "wx");
  EXPECT_EQ(r.text(3, 1, 3), "yz ");
}

TEST(TextOutput, PutTextAttrAndPutCharAndSetAttributes) {
  Rig r;
  put_text_attr(r.s, 5, 10, 0x1E, "Hi!");
  EXPECT_EQ(r.text(5, 10, 3), "Hi!");
  EXPECT_EQ(r.attr(5, 10), 0x1E);
  EXPECT_EQ(r.attr(5, 12), 0x1E);
  EXPECT_EQ(r.attr(5, 13), 0x07);
  put_char(r.s, 5, 11, 'o');
  EXPECT_EQ(r.text(5, 10, 3), "Ho!");
  EXPECT_EQ(r.attr(5, 11), 0x1E);
  // Starts one cell into the text, so column 10 must keep 0x1E while columns 11 and 12 change and
  // the letters stay.
  set_attributes(r.s, 5, 11, 0x70, 2);
  EXPECT_EQ(r.text(5, 10, 3), "Ho!");
  EXPECT_EQ(r.attr(5, 10), 0x1E);
  EXPECT_EQ(r.attr(5, 11), 0x70);
  EXPECT_EQ(r.attr(5, 12), 0x70);
}

TEST(TextOutput, EmptyTextChangesNothing) {
  Rig r;
  put_text(r.s, 1, 1, "X");
  put_text(r.s, 1, 1, "");
  // 0x70 differs from the attribute already there, so writing even one cell for the empty string
  // would show.
  put_text_attr(r.s, 1, 1, 0x70, "");
  EXPECT_EQ(r.ch(1, 1), 'X');
  EXPECT_EQ(r.attr(1, 1), 0x07);
}

TEST(TextOutput, FillWindowCutsAtTheLastColumnAndNeedsAWidth) {
  struct Case {
    const char* name;
    int top, left, bottom, right;
    int first_row, last_row, first_column, last_column;  // 0 rows: nothing filled
  };
  // A right edge beyond 80 is cut, not carried on into the next row. A right edge left of the left
  // one, or a bottom above the top, fills nothing.
  const Case cases[] = {
      {"row 25 cut to 80 columns", 25, 1, 25, 200, 25, 25, 1, 80},
      {"a window", 3, 5, 6, 9, 3, 6, 5, 9},
      {"one cell", 10, 10, 10, 10, 10, 10, 10, 10},
      {"no width", 3, 5, 6, 4, 0, 0, 0, 0},
      {"negative width", 3, 50, 6, 2, 0, 0, 0, 0},
      {"bottom above top", 6, 1, 3, 80, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    // Gives the whole screen a known attribute, and the dots below a known character, so that a
    // stray write of either kind is found in the cell-by-cell check.
    fill_window(r.s, 1, 1, 25, 80, 0x07);
    for (int row = 1; row <= 25; ++row) put_text(r.s, row, 1, std::string(80, '.').c_str());
    fill_window(r.s, c.top, c.left, c.bottom, c.right, 0x5A);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        bool inside = row >= c.first_row && row <= c.last_row && column >= c.first_column && column <= c.last_column &&
                      c.first_row != 0;
        ASSERT_EQ(r.ch(row, column), inside ? ' ' : '.') << row << "," << column;
        ASSERT_EQ(r.attr(row, column), inside ? 0x5A : 0x07) << row << "," << column;
      }
    }
  }
}

TEST(TextOutput, GetTextAppendsAZeroAndZeroCellsGiveAnEmptyString) {
  Rig r;
  put_text(r.s, 4, 1, "ABCDEF");
  char buffer[8];
  // The '#' filling exposes writes past the end: three characters take bytes 0 to 2, the zero
  // takes byte 3, and byte 4 must still be '#'.
  std::memset(buffer, '#', sizeof buffer);
  get_text(r.s, 4, 2, buffer, 3);
  EXPECT_STREQ(buffer, "BCD");
  EXPECT_EQ(buffer[4], '#');
  // The buffer still holds "BCD", so an empty result means that the zero is written even for a
  // count of 0.
  get_text(r.s, 4, 1, buffer, 0);
  EXPECT_STREQ(buffer, "");
}

TEST(TextOutput, SaveAndRestoreCellsCarryCharactersAndAttributes) {
  Rig r;
  put_text_attr(r.s, 25, 1, 0x1F, "status line");
  // A row is 80 cells of two bytes, 160 in all, and save_cells appends a zero byte after them; a
  // buffer of just 160 would be overrun.
  uint8_t saved[161];
  std::memset(saved, 0xEE, sizeof saved);
  save_cells(r.s, 25, 1, saved, 160);
  EXPECT_EQ(saved[0], 'S' + 0x20);
  EXPECT_EQ(saved[1], 0x1F);
  EXPECT_EQ(saved[160], 0);
  // Overwrites characters and attributes alike, so what is found afterwards can only have come
  // from the saved bytes.
  fill_window(r.s, 25, 1, 25, 80, 0x70);
  restore_cells(r.s, 25, 1, saved, 160);
  EXPECT_EQ(r.text(25, 1, 11), "status line");
  EXPECT_EQ(r.attr(25, 1), 0x1F);
  EXPECT_EQ(r.attr(25, 80), 0x07);
  // An odd count ends on a character byte.
  uint8_t odd[3] = {'Q', 0x4F, 'R'};
  // Counts here are bytes, not cells. The third byte is the character of column 2, whose attribute
  // stays 0x1F from the restore above.
  restore_cells(r.s, 25, 1, odd, 3);
  EXPECT_EQ(r.text(25, 1, 2), "QR");
  EXPECT_EQ(r.attr(25, 1), 0x4F);
  EXPECT_EQ(r.attr(25, 2), 0x1F);
}

TEST(TextOutput, MonochromeWritesItsOwnDisplayMemory) {
  Rig r({pc::Adapter::monochrome, 7});
  put_text_attr(r.s, 2, 3, 0x70, "mono");
  // Row 2 starts at byte 160 and column 3 is two cells further, so the character is at 164 and its
  // attribute at 165.
  EXPECT_EQ(r.m().mem().read8({0xB000, 160 + 4}), 'm');
  EXPECT_EQ(r.m().mem().read8({0xB000, 160 + 5}), 0x70);
  EXPECT_EQ(r.text(2, 3, 4), "mono");
}

}  // namespace
}  // namespace screen
