// The help-file builder: what it refuses, and a built file read back by the help screens.
#include <gtest/gtest.h>

#include "dkcfg/help_pages.h"
#include "dkcfg_fixture.h"
#include "help_source.h"
#include "tests/support/test_name.h"

namespace dkcfg::testing {
namespace {

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line\n";
  return s;
}

struct Source {
  const char* what;
  std::string text;
  std::string error;  // empty: accepted
};

class HelpSource : public ::testing::TestWithParam<Source> {};

TEST_P(HelpSource, RefusesWhatTheReaderCannotShow) {
  std::vector<helpbuild::HelpPage> pages;
  std::string error;
  bool ok = helpbuild::parse_help_source(GetParam().text, pages, error);
  EXPECT_EQ(ok, GetParam().error.empty()) << error;
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, HelpSource,
    ::testing::Values(
        Source{"23 lines", "@page 0 S\n" + lines(23) + "@end\n", ""},
        Source{"24 lines", "@page 0 S\n" + lines(24) + "@end\n", "line 25: page 0 has more than 23 lines"},
        Source{"a line of 160", "@page 0 S\n" + std::string(160, 'x') + "\n@end\n",
               "line 2: line longer than 159 characters"},
        Source{"a line of 159", "@page 0 S\n" + std::string(159, 'x') + "\n@end\n", ""},
        Source{"no end", "@page 0 S\ntext\n", "line 1: page 0 has no @end"},
        Source{"next page before the end", "@page 0 S\ntext\n@page 1 S\n@end\n", "line 1: page 0 has no @end"},
        Source{"kind X", "@page 0 X\n@end\n", "line 1: page kind must be S, F, M or L, not \"X\""},
        Source{"F with no next page", "@page 2 F\n@end\n", "line 1: page 2 pages on to a page that does not exist"},
        Source{"L with no page before", "@page 2 L\n@end\n",
               "line 1: page 2 pages back to a page that does not exist"},
        Source{"a tab", "@page 0 S\ntab\there\n@end\n", "line 2: a character the screen cannot show"},
        Source{"page given twice", "@page 0 S\n@end\n@page 0 S\n@end\n", "line 3: page 0 given twice"},
        Source{"text outside a page", "stray\n", "line 1: text outside a page"}),
    test_support::named_by(&Source::what));

TEST(HelpBuild, TheBuiltFileShowsInTheHelpScreens) {
  std::vector<helpbuild::HelpPage> pages;
  std::string error;
  ASSERT_TRUE(helpbuild::parse_help_source("@page 2 F\n┌ first\n@end\n@page 3 L\nsecond\n@end\n", pages, error));
  Rig rig;
  rig.folder.put("DKCFG.HLP", helpbuild::build_help_file(pages));
  std::string first, second, empty_page;
  rig.pc.action([&] { first = rig.row(1); });
  rig.pc.key(pc::keys::kPgDn);
  rig.pc.action([&] { second = rig.row(1); });
  rig.pc.key(pc::keys::kEsc);
  rig.pc.action([&] { empty_page = rig.row(1); });
  rig.inside([&](Dkcfg& d) {
    show_help_pages(d, 2);
    show_help_pages(d, 1);  // no such page: the help ends at once
  });
  EXPECT_EQ(first.substr(0, 9), "┌ first");
  EXPECT_EQ(second.substr(0, 6), "second");
  EXPECT_EQ(empty_page, "");  // no wait happened for page 1
}

}  // namespace
}  // namespace dkcfg::testing
