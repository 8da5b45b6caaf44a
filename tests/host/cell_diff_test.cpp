// The changed-cell diff that decides what is sent to the terminal.
#include "pc/host/terminal/cell_diff.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc::host {
namespace {

constexpr int kRows = 25, kCols = 80;

std::vector<uint8_t> blank_screen() {
  std::vector<uint8_t> s(kRows * kCols * 2);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    s[i] = ' ';
    s[i + 1] = 0x07;
  }
  return s;
}

uint8_t& ch(std::vector<uint8_t>& s, int r, int c) { return s[(r * kCols + c) * 2]; }
uint8_t& attr(std::vector<uint8_t>& s, int r, int c) { return s[(r * kCols + c) * 2 + 1]; }

TEST(CellDiff, RangesOfChangedCells) {
  auto before = blank_screen();
  EXPECT_TRUE(changed_cells(before.data(), before.data(), kRows, kCols).empty());

  auto now = before;
  ch(now, 3, 10) = 'x';
  EXPECT_EQ(changed_cells(before.data(), now.data(), kRows, kCols), (std::vector<RowDamage>{{3, 10, 10}}));

  attr(now, 3, 40) = 0x70;  // an attribute alone is a change too
  ch(now, 24, 79) = 'z';    // the bottom-right cell
  ch(now, 0, 0) = 'a';
  EXPECT_EQ(changed_cells(before.data(), now.data(), kRows, kCols),
            (std::vector<RowDamage>{{0, 0, 0}, {3, 10, 40}, {24, 79, 79}}));

  auto whole = before;
  for (int c = 0; c < kCols; ++c) ch(whole, 12, c) = '-';
  EXPECT_EQ(changed_cells(before.data(), whole.data(), kRows, kCols), (std::vector<RowDamage>{{12, 0, 79}}));
}

TEST(CellDiff, FortyColumns) {
  std::vector<uint8_t> before(25 * 40 * 2, 0), now = before;
  now[(1 * 40 + 39) * 2] = 'x';
  EXPECT_EQ(changed_cells(before.data(), now.data(), 25, 40), (std::vector<RowDamage>{{1, 39, 39}}));
}

}  // namespace
}  // namespace pc::host
