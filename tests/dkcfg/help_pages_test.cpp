// The help screens: paging by page kind, the line rules, the missing file, and the screen
// coming back as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "dkcfg/help_pages.h"
#include "dkcfg_fixture.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace dkcfg::testing {
namespace {

using namespace pc::keys;

// A help file of pages given as (number, kind and text); other index entries lie past the end.
std::string help_file(const std::vector<std::pair<int, std::string>>& pages, int entries) {
  std::string body;
  std::vector<uint32_t> offsets(entries, 0xFFFF);
  for (auto& [number, text] : pages) {
    offsets[number] = static_cast<uint32_t>(entries * 4 + body.size());
    body += text;
  }
  std::string file;
  for (uint32_t o : offsets)
    for (int b = 0; b < 4; ++b) file += static_cast<char>(o >> (8 * b));
  return file + body;
}

struct Shown {
  std::vector<std::string> rows;  // rows 1..25 as each page showed them
};

// Runs show_help_pages(page) with the keys; records rows 1, 2, 23, 24 and 25 before each key.
std::vector<std::vector<std::string>> page_through(Rig& rig, int page, std::vector<pc::KeyStroke> keys,
                                                   std::vector<std::string>* after = nullptr) {
  std::vector<std::vector<std::string>> seen;
  for (auto k : keys) {
    rig.pc.pause_ms(100);  // buzzes closer together would count as one
    rig.pc.action([&] { seen.push_back({rig.row(1), rig.row(2), rig.row(23), rig.row(24), rig.row(25)}); });
    rig.pc.key(k);
  }
  rig.inside([&](Dkcfg& d) {
    screen::put_text(d.screen, 10, 5, "menu text");
    screen::set_cursor(d.screen, 10, 7);
    show_help_pages(d, page);
    if (after) *after = {rig.row(10)};
    auto c = rig.pc.cursor();
    EXPECT_EQ(c.row, 9);
    EXPECT_EQ(c.column, 6);
    EXPECT_FALSE(c.hidden);
  });
  return seen;
}

const std::string kPgDnLine = "PgDn-Next page                                                   Esc-Exit screen";
const std::string kMiddleLine = "PgDn-Next page                PgUp-Previous page                 Esc-Exit screen";
const std::string kLastLine = "                              PgUp-Previous page                 Esc-Exit screen";

TEST(HelpPages, PagesThroughAGroupAndBeepsWhereTheKindForbids) {
  Rig rig;
  rig.folder.put("DKCFG.HLP",
                 help_file({{2, "Ffirst\r\n\f\r\n"}, {3, "Msecond\r\n\f\r\n"}, {4, "Lthird\r\n\f\r\n"}}, 5));
  std::vector<std::string> after;
  auto seen = page_through(rig, 2, {kPgUp, kPgDn, kPgDn, kPgDn, kPgUp, kEsc}, &after);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0][0].substr(0, 5), "first");
  EXPECT_EQ(seen[0][4], kPgDnLine);
  EXPECT_EQ(seen[2][0].substr(0, 6), "second");
  EXPECT_EQ(seen[2][4], kMiddleLine);
  EXPECT_EQ(seen[3][0].substr(0, 5), "third");
  EXPECT_EQ(seen[3][4], kLastLine);
  EXPECT_EQ(seen[5][0].substr(0, 6), "second");
  EXPECT_EQ(rig.pc.sounds().size(), 2u) << "PgUp on the first page and PgDn on the last";
  EXPECT_EQ(after[0].substr(4, 9), "menu text");
}

TEST(HelpPages, LineRules) {
  Rig rig;
  std::string thirty;
  for (int i = 1; i <= 30; ++i) thirty += "line " + std::to_string(i) + "\r\n";
  rig.folder.put("DKCFG.HLP",
                 help_file({{0, "S" + thirty + "\f\r\n"}, {1, "Sab\n\nx\r\n" + std::string(170, 'y') + "\r\n\f\r\n"}},
                           2));
  auto seen = page_through(rig, 0, {kEsc});
  EXPECT_EQ(seen[0][0].substr(0, 7), "line 1 ");
  EXPECT_EQ(seen[0][2].substr(0, 8), "line 23 ");
  EXPECT_EQ(seen[0][3], std::string(80, ' ')) << "no 24th line";
  seen = page_through(rig, 1, {kEsc});
  EXPECT_EQ(seen[0][0].substr(0, 2), "a ") << "a line feed alone drops the letter before it";
  EXPECT_EQ(seen[0][1], std::string(80, ' '));
  EXPECT_EQ(seen[0][2], std::string(80, ' ')) << "rows 4 and 5 hold the long line";
}

TEST(HelpPages, APageRunningIntoTheEndOfTheFileEndsTheHelp) {
  Rig rig;
  rig.folder.put("DKCFG.HLP", help_file({{0, "Sonly line\r\nno end"}}, 1));
  std::vector<std::string> after;
  page_through(rig, 0, {}, &after);
  EXPECT_EQ(after[0].substr(4, 9), "menu text");
}

TEST(HelpPages, AMissingFileNamesItAndWaitsForAKey) {
  Rig rig;
  auto seen = page_through(rig, 0, {from_char('x')});
  EXPECT_EQ(seen[0][0].substr(0, 40), "The help file, DKCFG.HLP, is not availab");
  EXPECT_EQ(seen[0][4].substr(0, 24), "Press any key to return.");
}

TEST(HelpPages, TheOwnBlockNamesTheFile) {
  Rig rig;
  ConfigBlock own = read_own_block();
  std::strcpy(text_at(own, field::kHelpFile), "C:\\NOWHERE\\DKCFG.HLP");
  std::string first;
  rig.pc.action([&] { first = rig.row(1); });
  rig.pc.key(kEnter);
  rig.inside([&](Dkcfg& d) { show_help_pages(d, 0); }, own);
  EXPECT_EQ(first.substr(0, 54), "The help file, C:\\NOWHERE\\DKCFG.HLP, is not available.");
}

}  // namespace
}  // namespace dkcfg::testing
