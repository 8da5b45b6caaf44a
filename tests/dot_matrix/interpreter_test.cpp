// The virtual printer's interpreter without any drawing: where the next character lands after
// each control sequence, how characters are styled, which sequences are skipped whole, and where
// pages break.
#include "pc/host/printers/dot_matrix/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dot_matrix {
namespace {

using namespace std::string_literals;

// A form of 66 lines of 1/6 inch (11 inches) that ESC C may stretch to 70.
constexpr Interpreter::Form kForm{66 * 36, 70 * 36};

struct Printed {
  std::vector<Page> pages;
  Interpreter printer{kForm, [this](const Page& p) { pages.push_back(p); }};
  explicit Printed(const std::string& bytes) { printer.feed(bytes); }
};

struct PositionCase {
  const char* what;
  std::string bytes;
  Interpreter::Position next;  // page, x in 1/120 inch, y in 1/216 inch
};

TEST(Interpreter, NextCharacterAfterEachControlSequence) {
  const std::string mini_setup = "\x1BS0\x0F\x1B" "A\x08\x1B" "2\x1B" "A\x08";
  // clang-format off
  const PositionCase cases[] = {
      {"nothing yet", "", {1, 0, 0}},
      {"pica, 10 to the inch", "AB", {1, 24, 0}},
      {"CR returns", "AB\r", {1, 0, 0}},
      {"LF feeds 1/6 inch and returns", "AB\n", {1, 0, 36}},
      {"VT feeds as LF", "A\x0B", {1, 0, 36}},
      {"ESC 0: 1/8 inch", "\x1B" "0\n", {1, 0, 27}},
      {"ESC 1: 7/72 inch", "\x1B" "1\n", {1, 0, 21}},
      {"ESC 2: 1/6 inch again", "\x1B" "0\x1B" "2\n", {1, 0, 36}},
      {"ESC 3 n: n/216 inch", "\x1B" "3\x10\n\n", {1, 0, 32}},
      {"ESC A n: n/72 inch", "\x1B" "A\x08\n", {1, 0, 24}},
      {"ESC A above 85 is refused", "\x1B" "A\x56\n", {1, 0, 36}},
      {"the mini print's set-up: 8/72 inch", mini_setup + "\n", {1, 0, 24}},
      {"the mini print's set-up: condensed", mini_setup + "AB", {1, 14, 0}},
      {"SI condensed, 17.1 to the inch", "\x0F" "AB", {1, 14, 0}},
      {"ESC SI condensed", "\x1B\x0F" "AB", {1, 14, 0}},
      {"DC2 ends condensed", "\x0F" "A\x12" "B", {1, 19, 0}},
      {"ESC M elite, 12 to the inch", "\x1BM" "AB", {1, 20, 0}},
      {"ESC P back to pica", "\x1BM" "A\x1BP" "B", {1, 22, 0}},
      {"elite wins over condensed", "\x0F\x1BM" "A", {1, 10, 0}},
      {"ESC W 1 double width", "\x1BW1AB", {1, 48, 0}},
      {"ESC W takes 0/1 as well as '0'/'1'", "\x1BW\x01" "A\x1BW\x00" "B"s, {1, 36, 0}},
      {"ESC W lasts past the line", "\x1BW1\nA", {1, 24, 36}},
      {"SO double width", "\x0E" "AB", {1, 48, 0}},
      {"ESC SO double width", "\x1B\x0E" "A", {1, 24, 0}},
      {"SO ends with the line", "\x0E" "A\nA", {1, 12, 36}},
      {"DC4 ends SO", "\x0E" "A\x14" "B", {1, 36, 0}},
      {"double-width condensed", "\x0F\x0E" "A", {1, 14, 0}},
      {"BS steps back one character", "AB\x08", {1, 12, 0}},
      {"BS at the margin stays", "\x08", {1, 0, 0}},
      {"BS steps back a double-width character", "\x1BW1AB\x08", {1, 24, 0}},
      {"HT: a stop every 8 columns", "A\t", {1, 96, 0}},
      {"HT from a stop to the next", "\t\t", {1, 192, 0}},
      {"ESC D sets stops in the current pitch", "\x1BM\x1B" "D\x05\x0A\x00\tA\t"s, {1, 100, 0}},
      {"HT with no stop to the right stays", "\x1B" "D\x02\x00" "AAA\t"s, {1, 36, 0}},
      {"FF starts the next page", "A\x0C", {2, 0, 0}},
      {"ESC C n: n lines", "\x1B" "C\x02\n\n", {2, 0, 0}},
      {"ESC C n counts in the spacing in force", "\x1B" "A\x08\x1B" "C\x03\n\n\n", {2, 0, 0}},
      {"ESC C 0 n: n inches", "\x1B" "C\x00\x01\n\n\n\n\n\n"s, {2, 0, 0}},
      {"the form length breaks the page", std::string(66, '\n'), {2, 0, 0}},
      {"a line past the break lands on the next page", "\x1B" "3\x64" + std::string(24, '\n'), {2, 0, 24 * 100 - 2376}},
      {"ESC C longer than the sheet holds stops at the sheet", "\x1B" "C\x50" + std::string(70, '\n'), {2, 0, 0}},
      {"80 pica characters fill the line", std::string(80, 'A'), {1, 960, 0}},
      {"the 81st goes on the next line", std::string(81, 'A'), {1, 12, 36}},
      {"137 condensed characters fill the line", "\x0F" + std::string(138, 'A'), {1, 7, 36}},
      {"ESC @ resets the modes and returns", "\x1BW1\x0F\x1B" "0A\x1B@B", {1, 12, 0}},
      {"ESC @ restores 1/6 inch", "\x1B" "0\x1B@\n", {1, 0, 36}},
      {"ESC @ keeps the paper where it is", "\n\x1B@A", {1, 12, 36}},
      {"DEL prints nothing", "A\x7F", {1, 12, 0}},
      {"other control codes print nothing", "\x00\x07\x11\x13\x18\x1A"s, {1, 0, 0}},
  };
  // clang-format on
  for (const PositionCase& c : cases) {
    Printed p(c.bytes);
    EXPECT_EQ(p.printer.position(), c.next) << c.what;
  }
}

TEST(Interpreter, CharactersKeepTheirCellsAndStyles) {
  Printed p("Ab\x1B" "E" "C\x1B" "F\x1BG" "D\x1BH\x1B-1E\x1B-0\x1BS0F\x1BS1G\x1BT" "H\n  I");
  p.printer.finish();
  ASSERT_EQ(p.pages.size(), 1u);
  const std::vector<GlyphRun>& runs = p.pages[0].runs;
  ASSERT_EQ(runs.size(), 8u);
  EXPECT_EQ(runs[0].text, "Ab");
  EXPECT_EQ(runs[0].style, Style{});
  EXPECT_TRUE(runs[1].style.emphasized);
  EXPECT_EQ(runs[1].x, 24);
  EXPECT_TRUE(runs[2].style.double_strike);
  EXPECT_FALSE(runs[2].style.emphasized);
  EXPECT_TRUE(runs[3].style.underline);
  EXPECT_EQ(runs[4].style.script, Script::super);
  EXPECT_FALSE(runs[4].style.underline);
  EXPECT_EQ(runs[5].style.script, Script::sub);
  EXPECT_EQ(runs[6].text, "H");
  EXPECT_EQ(runs[6].style, Style{});
  EXPECT_EQ(runs[7].text, "  I") << "blanks print (they are underlined too)";
  EXPECT_EQ(runs[7].y, 36);
  EXPECT_EQ(runs[7].x, 0);
}

TEST(Interpreter, CodePage437PrintsAllItsGraphics) {
  Printed p("\xC9\xCD\xBB\xB3\xDB\x80\xFF");
  p.printer.finish();
  ASSERT_EQ(p.pages.size(), 1u);
  ASSERT_EQ(p.pages[0].runs.size(), 1u);
  EXPECT_EQ(p.pages[0].runs[0].text, "\xC9\xCD\xBB\xB3\xDB\x80\xFF");
}

TEST(Interpreter, OtherSequencesAreTakenWholeAndPrintNothing) {
  // clang-format off
  const std::string skipped[] = {
      "\x1BK\x03\x00" "abc"s,                         // single-density image, 3 columns
      "\x1BL\x02\x01" + std::string(258, 'a'),        // 258 columns
      "\x1B*\x00\x02\x00" "ab"s,                      // bit image, 9-pin mode
      "\x1B*\x21\x01\x00" "abc"s,                     // bit image, 24-pin mode: 3 bytes a column
      "\x1B^\x00\x02\x00" "abcd"s,                    // 9-pin image: 2 bytes a column
      "\x1B&\x00" "AB"s + std::string(24, 'a'),        // two user-defined characters
      "\x1B(U\x01\x00\x0A"s,                          // extended command with its data
      "\x1B" "B\x02\x04\x00"s,                        // vertical tabs up to the NUL
      "\x1B" "b\x00\x02\x04\x00"s,                    // channel 0, its tabs, the NUL
      "\x1B!\x30",                                    // master select
      "\x1B$\x10\x00"s,                               // absolute position
      "\x1B\\\x10\x00"s,                              // relative position
      "\x1BR\x02", "\x1Bt\x01", "\x1Bx\x01", "\x1Bk\x01", "\x1Bl\x05", "\x1BQ\x20", "\x1BJ\x30",
      "\x1Bj\x30", "\x1BU\x01", "\x1B \x05", "\x1B:\x00\x00\x00"s, "\x1B?K\x01",
      "\x1B" "4", "\x1B" "5", "\x1B<", "\x1B#", "\x1B=", "\x1B>", "\x1B" "8", "\x1B" "9",
      "\x1B" "f\x00\x05"s, "\x1B" "e\x00\x05"s, "\x1BX\x00\x10\x00"s,
  };
  // clang-format on
  for (const std::string& seq : skipped) {
    Printed p(seq + "X");
    p.printer.finish();
    ASSERT_EQ(p.pages.size(), 1u) << seq.substr(1);
    ASSERT_EQ(p.pages[0].runs.size(), 1u) << seq.substr(1);
    EXPECT_EQ(p.pages[0].runs[0].text, "X") << seq.substr(1);
    EXPECT_EQ(p.pages[0].runs[0].x, 0) << seq.substr(1);
    EXPECT_EQ(p.pages[0].runs[0].style, Style{}) << seq.substr(1);
  }
}

TEST(Interpreter, PagesGoOutWhenTheyAreDone) {
  Printed empty("");
  empty.printer.finish();
  EXPECT_EQ(empty.pages.size(), 0u) << "nothing printed, no page";

  Printed fed("A\x0C");
  EXPECT_EQ(fed.pages.size(), 1u) << "the form feed sends the page at once";
  fed.printer.finish();
  EXPECT_EQ(fed.pages.size(), 1u) << "no empty sheet after the final form feed";

  Printed blank("\x0C" "A\x0C\x0C" "B");
  blank.printer.finish();
  ASSERT_EQ(blank.pages.size(), 4u) << "form feeds eject blank sheets as the printer would";
  EXPECT_TRUE(blank.pages[0].runs.empty());
  EXPECT_TRUE(blank.pages[2].runs.empty());
  EXPECT_EQ(blank.pages[3].number, 4);
  EXPECT_EQ(blank.pages[3].runs[0].text, "B");

  Printed lines("");
  for (int i = 0; i < 70; ++i) lines.printer.feed("L" + std::to_string(i) + "\r\n");
  lines.printer.finish();
  ASSERT_EQ(lines.pages.size(), 2u);
  EXPECT_EQ(lines.pages[0].runs.back().text, "L65");
  EXPECT_EQ(lines.pages[0].runs.back().y, 65 * 36);
  EXPECT_EQ(lines.pages[1].runs.front().text, "L66");
  EXPECT_EQ(lines.pages[1].runs.front().y, 0);
}

TEST(Interpreter, SequencesSplitAcrossWritesAreTakenWhole) {
  Printed p("");
  for (char c : "\x1B" "A\x08\x1BK\x02\x00zzQ"s) p.printer.feed(static_cast<uint8_t>(c));
  p.printer.feed("\n");
  EXPECT_EQ(p.printer.position(), (Interpreter::Position{1, 0, 24}));
  p.printer.finish();
  ASSERT_EQ(p.pages.size(), 1u);
  EXPECT_EQ(p.pages[0].runs[0].text, "Q");
}

}  // namespace
}  // namespace dot_matrix
