// Finding the entries of a contents file and moving the selection through them: indentation,
// section titles, empty lines, entries of several lines, both ends, and a short lookup table.
#include "pageman/document.h"
#include "pageman/menu.h"
#include "viewer_fixture.h"

namespace pageman::test {
namespace {

class MenuEntriesTest : public ViewerTest {
 protected:
  // The text of each entry the selection visits, from `entry_start` to `entry_end`.
  std::vector<std::string> walk(const std::string& contents, int lookup_entries, bool backward) {
    write_file("DOC.CON", contents);
    std::string lookup;
    for (int i = 0; i < lookup_entries; ++i) lookup += lookup_entry_bytes('A', static_cast<uint32_t>(i * 100));
    write_file("DOC.LUT", lookup);
    make_pc();
    std::vector<std::string> seen;
    run_routines([&](Viewer& v) {
      EXPECT_TRUE(find_entry(v, 0));
      auto record = [&] {
        EXPECT_EQ(v.menu.selected_lookup, seen.size()) << "lookup entry and selection move together";
        seen.push_back(contents.substr(v.menu.entry_start, v.menu.entry_end - v.menu.entry_start));
      };
      record();
      for (int step = 0; step < 40; ++step) {
        uint16_t before = v.menu.entry_start;
        next_entry(v);
        if (v.menu.entry_start == before) break;
        record();
      }
      if (!backward) return;
      std::vector<std::string> back;
      for (int step = 0; step < 40; ++step) {
        back.push_back(contents.substr(v.menu.entry_start, v.menu.entry_end - v.menu.entry_start));
        uint16_t before = v.menu.entry_start;
        previous_entry(v);
        if (v.menu.entry_start == before) break;
      }
      EXPECT_EQ(v.menu.selected_lookup, 0);
      EXPECT_EQ(v.menu.menu_top, 0) << "back at the first entry, the menu shows the contents from their start";
      seen.assign(back.rbegin(), back.rend());
    });
    return seen;
  }
};

TEST_F(MenuEntriesTest, EntriesAreFoundForwardAndBackward) {
  struct Case {
    const char* what;
    std::string contents;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"plain entries",
       "Alpha ..... 1\r\nBeta ....... 2\r\nGamma .. 3\r\n\x1A",
       {"Alpha ..... 1", "Beta ....... 2", "Gamma .. 3"}},
      {"indented entries under section titles",
       "CONTENTS\r\n\r\nPart One\r\n\r\n  Alpha ..... 1\r\n    Beta ..... 2\r\n\r\nPart Two\r\n\r\n  Gamma ... 3\r\n\x1A",
       {"Alpha ..... 1", "Beta ..... 2", "Gamma ... 3"}},
      {"an entry of two lines",
       "Alpha ..... 1\r\nA long entry that\r\n   runs on ..... 2\r\nGamma ... 3\r\n\x1A",
       {"Alpha ..... 1", "A long entry that\r\n   runs on ..... 2", "Gamma ... 3"}},
      {"a line without an empty line after it joins the entry below",
       "Intro\r\nAlpha ..... 1\r\nBeta ... 2\r\n\x1A",
       {"Intro\r\nAlpha ..... 1", "Beta ... 2"}},
      {"several empty lines", "Alpha ..... 1\r\n\r\n\r\n\r\nBeta ... 2\r\n\r\n\x1A", {"Alpha ..... 1", "Beta ... 2"}},
      {"a line of blanks: the entry begins on the next line",
       "Alpha ..... 1\r\n     \r\n  Beta ... 2\r\n\x1A",
       {"Alpha ..... 1", "  Beta ... 2"}},
      {"text after the last entry",
       "Alpha ..... 1\r\nBeta ... 2\r\n\r\nIndex\r\n\x1A",
       {"Alpha ..... 1", "Beta ... 2"}},
      {"one entry", "Only ..... 1\r\n\x1A", {"Only ..... 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(walk(c.contents, 20, false), c.entries);
    EXPECT_EQ(walk(c.contents, 20, true), c.entries);
  }
}

TEST_F(MenuEntriesTest, TheSelectionNeverPassesTheLastLookupEntry) {
  std::string contents = "Alpha ..... 1\r\nBeta ... 2\r\nGamma ... 3\r\nDelta ... 4\r\n\x1A";
  EXPECT_EQ(walk(contents, 2, false), (std::vector<std::string>{"Alpha ..... 1", "Beta ... 2"}));
  EXPECT_EQ(walk(contents, 1, true), (std::vector<std::string>{"Alpha ..... 1"}));
}

TEST_F(MenuEntriesTest, AContentsFileOfTheFullBufferEndsWithItsLastByte) {
  // No end mark: the last entry's leader line ends exactly at the end of the buffer.
  std::string filler = "x\r\n\r\n";
  std::string last = "Last ..... 9\r\n";
  std::string contents = "First ..... 1\r\n\r\n";
  while (contents.size() + filler.size() + last.size() <= kContentsSize) contents += filler;
  contents += std::string(kContentsSize - contents.size() - last.size(), ' ') + last;
  ASSERT_EQ(contents.size(), kContentsSize);
  EXPECT_EQ(walk(contents + "beyond ..... 10\r\n", 5, false),
            (std::vector<std::string>{"First ..... 1", "Last ..... 9"}));
}

}  // namespace
}  // namespace pageman::test
