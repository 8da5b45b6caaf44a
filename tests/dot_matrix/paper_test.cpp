// The sheets, DESK_PAPER, and the form on each sheet.
#include "pc/host/printers/dot_matrix/paper.h"

#include <gtest/gtest.h>

namespace dot_matrix {
namespace {

TEST(Paper, SettingNamesTheSheet) {
  Paper p{};
  std::string error;
  ASSERT_TRUE(paper_of_setting("a4", p, error));
  EXPECT_STREQ(p.name, "a4");
  ASSERT_TRUE(paper_of_setting("Letter", p, error));
  EXPECT_STREQ(p.name, "letter");
  EXPECT_DOUBLE_EQ(p.width_pt, 612.0);
  ASSERT_TRUE(paper_of_setting(nullptr, p, error));
  EXPECT_STREQ(p.name, paper_of_locale().name);
  ASSERT_TRUE(paper_of_setting("", p, error));
  EXPECT_FALSE(paper_of_setting("legal", p, error));
  EXPECT_EQ(error, "DESK_PAPER is \"legal\"; it must be a4 or letter");
}

TEST(Paper, FormFitsBetweenTheMargins) {
  // Letter: 10.5 inches between the quarter-inch margins, 63 lines.
  EXPECT_EQ(form_of(kLetter).default_length, 63 * 36);
  EXPECT_EQ(form_of(kLetter).max_length, 63 * 36);
  // A4: 11.19 inches, 67 whole lines.
  EXPECT_EQ(form_of(kA4).default_length, 67 * 36);
  EXPECT_EQ(form_of(kA4).max_length, 2417);
  // The 8-inch line in the middle of the sheet.
  EXPECT_DOUBLE_EQ(left_of_line_pt(kLetter), 18.0);
  EXPECT_NEAR(left_of_line_pt(kA4), 9.64, 0.01);
}

}  // namespace
}  // namespace dot_matrix
