// The document builder: the files it writes, how it splits volumes, and everything it refuses,
// each with its line.
#include <gtest/gtest.h>

#include "tools/pagedoc/document_build.h"
#include "tools/pagedoc/page_source.h"

namespace pagedoc {
namespace {

// Runs small page sources, held in strings, through read_source and build_document and compares
// the files and problem reports with expected values. Each test goes through build(), which joins
// the problems of both stages in one list, so a test need not know which stage refused. Accepted
// sources are checked for their contents, volumes and lookup table, whose entries lut() packs by
// hand; refused ones sit in tables beside a fragment of the expected reason. Many sources are
// sized just inside or just outside a limit, so a changed text or limit means working out the
// numbers again.
struct Built {
  DocumentFiles files;
  std::vector<Problem> problems;
};

// Problems from reading come first, then those from building. The build stage runs even when
// reading has already complained, so one source can yield problems from both.
Built build(const std::string& text, BuildOptions options = {}) {
  Built b;
  Source source = read_source(text, b.problems);
  BuildResult r = build_document(source, options);
  b.files = std::move(r.files);
  b.problems.insert(b.problems.end(), r.problems.begin(), r.problems.end());
  return b;
}

// Packs one 8-byte entry: four NULs, the volume letter, then the position with its bytes in the
// order high, low, middle. Position 0x012345 becomes 01 45 23. Positions must fit in 24 bits.
std::string lut(char volume, uint32_t position) {
  return std::string(4, '\0') + volume + static_cast<char>(position >> 16) + static_cast<char>(position & 0xFF) +
         static_cast<char>(position >> 8 & 0xFF);
}

TEST(DocumentBuild, TheSourceBecomesContentsLookupTableAndVolume) {
  // The second topic gives no menu text, so its entry is its heading up to the '~', and having no
  // page it ends at the dots. Entries below a section are indented by two blanks.
  Built b = build(
      "@contents\n"
      "      THE MANUAL\n"
      "\n"
      "@section Programs\n"
      "@topic The viewer | 1\n"
      "The viewer~\n"
      "It shows a document.\tTabbed.\n"
      "\n"
      "@@ at the start of a line.\n"
      "@# a comment\n"
      "@topic\n"
      "Printing~ and more\n"
      "Text on paper, long enough to stand well apart.\n"
      "@page\n"
      "Größe\n");
  ASSERT_TRUE(b.problems.empty()) << b.problems.front().line << ": " << b.problems.front().reason;
  EXPECT_EQ(b.files.contents,
            "      THE MANUAL\r\n"
            "\r\n"
            "Programs\r\n"
            "\r\n"
            "  The viewer .. 1\r\n"
            "  Printing ..\r\n"
            "\x1A");
  // The text before the tab takes 20 columns, so four blanks bring it to column 24. "@@" leaves a
  // single '@', and the "@#" line leaves nothing, not even an empty line.
  std::string volume = "The viewer~\r\n" "It shows a document.    Tabbed.\r\n" "\r\n" "@ at the start of a line.\r\n";
  // The second topic starts where the first one's bytes end; this must be taken before more is
  // appended, since the lookup entry is checked against it.
  uint32_t second = static_cast<uint32_t>(volume.size());
  // @page becomes a form feed on a line of its own. The literal is split before the last "e"
  // because a hex escape takes every hex digit that follows, and "\xE1e" would be read as one
  // number.
  volume += "Printing~ and more\r\nText on paper, long enough to stand well apart.\r\n\x0C\r\nGr\x94\xE1" "e\r\n\x1A";
  ASSERT_EQ(b.files.volumes.size(), 1u);
  EXPECT_EQ(b.files.volumes[0], volume);
  EXPECT_EQ(b.files.lookup, lut('A', 0) + lut('A', second));
}

TEST(DocumentBuild, VolumesAreSplitBetweenTopicsAtTheChosenSize) {
  std::string text;
  for (int i = 0; i < 12; ++i) {
    text += "@topic Topic " + std::to_string(i) + "\nTopic " + std::to_string(i) + "~\n";
    for (int l = 0; l < 5; ++l) text += "A line of text that fills the topic up to some size.\n";
  }
  BuildOptions options;
  // A topic comes to about 280 bytes: a 10-byte heading line and five lines of 54 with their CR
  // LF. Three fit in 1024 bytes and a fourth would not, so twelve topics need four volumes.
  options.volume_size = 1024;
  Built b = build(text, options);
  ASSERT_TRUE(b.problems.empty());
  ASSERT_EQ(b.files.lookup.size(), 12u * 8);
  ASSERT_GT(b.files.volumes.size(), 3u);
  char letter = 'A';
  for (std::size_t v = 0; v < b.files.volumes.size(); ++v, ++letter) {
    const std::string& volume = b.files.volumes[v];
    EXPECT_LE(volume.size(), 1024u);
    EXPECT_EQ(volume.back(), '\x1A');
    // The first 1Ah found is the last byte, so no end mark is left between topics that share a
    // volume.
    EXPECT_EQ(volume.find('\x1A'), volume.size() - 1);
  }
  for (int i = 0; i < 12; ++i) {
    std::string entry = b.files.lookup.substr(static_cast<std::size_t>(i) * 8, 8);
    const std::string& volume = b.files.volumes[static_cast<std::size_t>(entry[4] - 'A')];
    // Undoes the byte order of lut(): the second topic, at 280 (0x118), is stored as 00 18 01. The
    // casts to uint8_t keep bytes from 80h up from being sign-extended.
    uint32_t position = uint32_t{static_cast<uint8_t>(entry[5])} << 16 | static_cast<uint8_t>(entry[6]) |
                        uint32_t{static_cast<uint8_t>(entry[7])} << 8;
    // The '~' and line end belong to the comparison, so "Topic 1" cannot pass for "Topic 10".
    std::string heading = "Topic " + std::to_string(i) + "~\r\n";
    EXPECT_EQ(volume.compare(position, heading.size(), heading), 0) << i;
  }
}

TEST(DocumentBuild, WhatTheViewerCannotShowIsRefusedWithItsLine) {
  const std::string filler = "Some text that keeps this topic well away from the next one.\n";
  // A line of 0 accepts the problem on any line, for a refusal that concerns the whole document.
  // Cases that name no layout get the narrow one.
  struct Case {
    const char* what;
    std::string source;
    int line;
    const char* reason;
    Layout layout = Layout::narrow;
  };
  std::string many;
  for (int i = 0; i < 385; ++i) many += "@topic T" + std::to_string(i) + "\nT~\n" + filler;
  std::string big;
  // Stays at 384 topics and within the menu's width (46 characters at most), so that only the
  // total size is at fault: the entries add up to about 20,900 bytes.
  for (int i = 0; i < 384; ++i)
    big += "@topic Topic number " + std::to_string(i) + std::string(30, 'n') + " | " + std::to_string(i) + "\nT~\n" +
           filler;
  // A menu entry counts one column more than its text: 49 characters take 50, and below a section
  // 47 plus the indent of two also take 50. Section titles and introduction lines have no such
  // extra column, so there it takes 50 characters to exceed 49.
  const Case cases[] = {
      {"menu entry of 49 characters", "@topic " + std::string(49, 'm') + "\nH~\n", 1,
       "takes 50 columns of the menu's 49"},
      {"indented entry", "@section S\n@topic " + std::string(47, 'm') + "\nH~\n", 2, "takes 50 columns"},
      {"wide menu entry", "@topic " + std::string(59, 'm') + "\nH~\n", 1, "of the menu's 59", Layout::wide},
      {"section title", "@section " + std::string(50, 's') + "\n@topic T\nT~\n", 1, "the section title takes 50"},
      {"introduction line", "@contents\n" + std::string(50, 'c') + "\n@topic T\nT~\n", 2, "the line takes 50"},
      {"a dot leader in a menu entry", "@topic Wait.. what\nH~\n", 1, "holds \"..\""},
      {"a dot leader in a title", "@section Part..\n@topic T\nT~\n", 1, "holds \"..\""},
      {"more than 384 topics", many, 384 * 3 + 1, "more than 384 topics"},
      {"contents over the buffer", big, 0, "more than the viewer reads"},
      {"text line of 61 columns", "@topic T\nT~\n" + std::string(61, 't') + "\n", 3,
       "takes 61 columns of the text's 60"},
      {"text line of 80 columns", "@topic T\nT~\n" + std::string(80, 't') + "\n", 3, "of the text's 79", Layout::wide},
      {"heading without '~'", "@topic T\nHeading\n" + filler, 2, "has no '~'"},
      {"topic without heading", "@topic T\n@topic U\nU~\n", 1, "no heading line"},
      {"a short topic before the next", "@topic A\nA~\n@topic B\nB~\n", 2, "would be taken for its heading"},
      {"a '~' near a topic's end", "@topic A\nA~\n" + filler + "see ~ here\n@topic B\nB~\n", 4,
       "would be taken for its heading"},
      {"character outside the code page", "@topic T\nT~\nPrice: 5 €\n", 3, "U+20AC has no code page 437 form"},
      {"text outside a topic", "Stray text\n@topic T\nT~\n", 1, "text outside a topic"},
      {"text after a section title", "@section S\nStray\n@topic T\nT~\n", 2, "text outside a topic"},
      {"unknown directive", "@topic T\nT~\n@picture x\n", 3, "unknown directive @picture"},
      {"@page outside a topic", "@page\n@topic T\nT~\n", 1, "@page belongs inside a topic"},
      {"late @contents", "@topic T\nT~\n" + filler + "@contents\n", 4, "@contents must come before"},
      {"no topic", "@contents\nJust a title\n", 1, "the document has no topic"},
      {"invalid UTF-8", "@topic T\nT~\nbad \xC3\n", 3, "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildOptions options;
    options.layout = c.layout;
    Built b = build(c.source, options);
    ASSERT_FALSE(b.problems.empty());
    bool found = false;
    // One source may raise several problems; it is enough that one of them has both the expected
    // reason and the expected line.
    for (const Problem& p : b.problems)
      if (p.reason.find(c.reason) != std::string::npos && (c.line == 0 || p.line == c.line)) found = true;
    EXPECT_TRUE(found) << b.problems.front().line << ": " << b.problems.front().reason;
  }
}

TEST(DocumentBuild, CharactersTheViewerWouldActOnAreRefusedWithLineAndColumn) {
  struct Case {
    const char* what;
    std::string source;
    int line;
    int column;
    const char* reason;
  };
  // Columns start at 1 and count from the beginning of the source line, directive included: in
  // "@topic A~B" the '~' is in column 9. They count characters, so the note after "ÄÖ " is in
  // column 4 although six bytes precede it... counted from the line's start.
  const Case cases[] = {
      {"♪ in a text line", "@topic T\nT~\nA ♪ note\n", 3, 3, "character ♪ (U+266A) is byte 0Dh, which ends a line"},
      {"♀ in a text line", "@topic T\nT~\nA ♀ sign\n", 3, 3, "character ♀ (U+2640) is byte 0Ch, a page break"},
      {"◙ in a text line", "@topic T\nT~\nA ◙ mark\n", 3, 3, "character ◙ (U+25D9) is byte 0Ah"},
      {"a form feed in a text line", "@topic T\nT~\nA \f page\n", 3, 3, "character U+000C is byte 0Ch"},
      {"a CR inside a source line", "@topic T\nT~\nA\rB\n", 3, 2, "a carriage return inside the line would end it"},
      {"a symbol the top of the window leaves out", "@topic T\nT~\n☺ smile\n", 3, 1,
       "character ☺ (U+263A) at the start of a line is left out"},
      {"♪ in a heading line", "@topic T\nT♪~\n", 2, 2, "is byte 0Dh"},
      {"columns count characters, not bytes", "@topic T\nT~\nÄÖ ♪\n", 3, 4, "is byte 0Dh"},
      {"a tab is one column", "@topic T\nT~\n\t♪\n", 3, 2, "is byte 0Dh"},
      {"a '~' in a menu entry", "@topic A~B\nH~\n", 1, 9, "the menu entry holds a '~', which the menu does not show"},
      {"a '~' in a section title", "@section S~\n@topic T\nT~\n", 1, 11, "the section title holds a '~'"},
      {"a '~' in an introduction line", "@contents\nTitle~\n@topic T\nT~\n", 2, 6, "the line holds a '~'"},
      {"a symbol in a menu entry", "@topic A☺B\nH~\n", 1, 9, "the menu entry holds a control character"},
      {"a CR in a menu entry", "@topic A\rB\nH~\n", 1, 9, "the menu entry holds a control character"},
      {"a symbol in an entry taken from the heading", "@topic\nA☺B~\n", 2, 2,
       "the menu entry holds a control character"},
      {"a CR in the page", "@topic T | 1\r2\nT~\n", 1, 13, "would end the contents line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Built b = build(c.source);
    // Stricter than the test above: exactly one problem, so a character reported twice, or by both
    // stages, fails here.
    ASSERT_EQ(b.problems.size(), 1u) << b.problems.front().reason;
    EXPECT_EQ(b.problems[0].line, c.line);
    EXPECT_EQ(b.problems[0].column, c.column);
    EXPECT_NE(b.problems[0].reason.find(c.reason), std::string::npos) << b.problems[0].reason;
  }

  // The same characters where the viewer shows them as they are.
  for (const char* fine : {"@topic T\nT~\nA ☺ inside a line, • and ○\n", "@topic T\nT~\n\t☺ after a tab\n",
                           "@topic T\nT~\n ☺ after a blank\n", "@topic T | ~1\nT~\n", "@topic T | ☺\nT~\n",
                           "@topic The menu text\nA ☺ heading~\n"}) {
    // The position decides: ☺ passes once a blank, a tab or text precedes it, and both ☺ and '~'
    // pass in the page after the '|'. In a heading ☺ passes only because the topic has its own
    // menu text; an entry taken from that heading would be refused.
    Built b = build(fine);
    EXPECT_TRUE(b.problems.empty()) << fine << "\n" << (b.problems.empty() ? "" : b.problems.front().reason);
  }
}

TEST(DocumentBuild, AContentsLineIsNoLongerThanItsEntryNeedsSo384TopicsFit) {
  std::string text;
  for (int i = 1; i <= 384; ++i)
    text += "@topic The topic numbered " + std::to_string(i) + " | " + std::to_string(i) + "\nHeading " +
            std::to_string(i) + "~\nSome text that keeps this topic well away from the next one.\n";
  Built b = build(text);
  ASSERT_TRUE(b.problems.empty()) << b.problems.front().line << ": " << b.problems.front().reason;
  EXPECT_EQ(b.files.lookup.size(), 384u * 8);
  // The entries need about 11,700 bytes. Padded to the menu's 49 columns plus CR LF, 384 of them
  // would take 19,584 and break this bound.
  EXPECT_LT(b.files.contents.size(), 18432u);
  EXPECT_EQ(b.files.contents.substr(0, 27), "The topic numbered 1 .. 1\r\n");
}

TEST(DocumentBuild, LimitsAreInclusive) {
  const std::string filler = "Some text that keeps this topic well away from the next one.\n";
  struct Case {
    std::string source;
    Layout layout;
  };
  // Each case sits exactly on its limit: 48 + 1 = 49 and 58 + 1 = 59 menu columns, then 60 and 79
  // text columns. These very short topics pass because no other topic follows whose heading could
  // be confused with theirs.
  const Case fits[] = {
      {"@topic " + std::string(48, 'm') + "\nH~\n", Layout::narrow},
      {"@topic " + std::string(58, 'm') + "\nH~\n", Layout::wide},
      {"@topic T\nT~\n" + std::string(60, 't') + "\n", Layout::narrow},
      {"@topic T\nT~" + std::string(59, 't') + "\n", Layout::narrow},  // the '~' takes no column
      {"@topic T\nT~\n" + std::string(79, 't') + "\n", Layout::wide},
  };
  for (const Case& c : fits) {
    BuildOptions options;
    options.layout = c.layout;
    Built b = build(c.source, options);
    EXPECT_TRUE(b.problems.empty()) << c.source << "\n" << (b.problems.empty() ? "" : b.problems.front().reason);
  }
}

TEST(DocumentBuild, ATopicLargerThanAVolumeOrTooManyVolumesAreRefused) {
  BuildOptions options;
  options.volume_size = 1024;
  std::string large = "@topic Big\nBig~\n";
  // Thirty lines of 57 bytes make 1710, over the 1024 allowed. A topic is not divided between
  // volumes, so the problem points at its @topic line.
  for (int i = 0; i < 30; ++i) large += "A line of text that takes some room in the volume file.\n";
  Built b = build(large, options);
  ASSERT_FALSE(b.problems.empty());
  EXPECT_EQ(b.problems.front().line, 1);
  EXPECT_NE(b.problems.front().reason.find("more than a volume of 1024"), std::string::npos);

  std::string many;
  // Twelve lines and the heading make 688 bytes, so two topics never share a volume of 1024 and 27
  // topics ask for 27 volumes, one too many.
  for (int i = 0; i < 27; ++i) {
    many += "@topic T" + std::to_string(i) + "\nT~\n";
    for (int l = 0; l < 12; ++l) many += "A line of text that takes some room in the volume file.\n";
  }
  b = build(many, options);
  ASSERT_FALSE(b.problems.empty());
  // Looks at the last problem in the list, so a problem added after the volume count would make
  // this fail.
  EXPECT_NE(b.problems.back().reason.find("more than 26 volumes"), std::string::npos);
}

}  // namespace
}  // namespace pagedoc
