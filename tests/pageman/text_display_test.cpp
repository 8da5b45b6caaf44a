// The text display: opening a topic, every movement key, the end of the text with its notice and
// beep, movement across chunk boundaries, and lines longer than the text area.
#include "viewer_fixture.h"

namespace pageman::test {
namespace {

// Drives the viewer's text display with scripted keys and checks the characters, colours and beeps
// of the headless PC. A test writes its document first, then usually calls in_topic, which starts
// the PC, opens a topic, queues each key with the check that follows it and leaves the viewer.
// Nothing is shown until run() plays the queue, so expected values that change during queueing
// have to be captured by value. Rows 0 to 22 hold text, row 23 the notice and row 24 the key help.
constexpr int kLastColumn = kWide ? 79 : 69;
constexpr int kNoticeColumn = kWide ? 0 : 10;
// Attribute bytes: a blue background in the high digit; the low digit is light grey for plain text
// and bright white for what stands before a '~'.
constexpr uint8_t kNormal = 0x17, kSelected = 0x1F;

class TextDisplayTest : public ViewerTest {
 protected:
  // The text of row `row` in the text area, trailing blanks cut.
  std::string line(int row) const {
    std::string s = at(row, kTextColumn, kTextWidth);
    // For a blank row find_last_not_of returns npos, and npos + 1 is 0, so the whole string is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  int beeps() const {
    int n = 0;
    for (const auto& s : pc_->sounds()) n += s.kind == pc::headless::Sound::tone;
    return n;
  }
  bool notice_shown() const { return at(23, kNoticeColumn, 19) == "End of text reached"; }

  // Opens topic `n` (from 1) of the menu, then runs `steps`: a key and the check after it.
  struct Step {
    pc::KeyStroke key;
    std::function<void()> check;
  };
  // Takes the steps by value, to move their checks into the queue. run() ends before this returns,
  // so a check may refer to the caller's locals.
  void in_topic(int n, const std::function<void()>& on_open, std::vector<Step> steps) {
    make_pc();
    for (int i = 1; i < n; ++i) pc().key(key::kDown);
    pc().key(key::kEnter);
    then(on_open);
    for (Step& s : steps) {
      pc().key(s.key);
      then(std::move(s.check));
    }
    // The first Esc leads back to the menu, the second ends the viewer.
    pc().keys({key::kEsc, key::kEsc});
    EXPECT_EQ(run(), 0);
  }
};

TEST_F(TextDisplayTest, ATopicOpensOnItsHeadingInTheSelectedColour) {
  write_document(make_document(numbered_topics(3, 30)));
  in_topic(2,
           [&] {
             EXPECT_EQ(line(0), "Topic 2");
             EXPECT_EQ(line(1), "Topic 2 line 1");
             EXPECT_EQ(line(22), "Topic 2 line 22");
             // The seven characters of the heading fill cells 0 to 6.
             EXPECT_EQ(pc().attr_at(0, kTextColumn), kSelected);
             EXPECT_EQ(pc().attr_at(0, kTextColumn + 6), kSelected);
             EXPECT_EQ(pc().attr_at(0, kTextColumn + 7), kNormal) << "the '~' takes no cell";
             EXPECT_EQ(pc().attr_at(1, kTextColumn), kNormal);
             EXPECT_EQ(at(24, kWide ? 0 : 10, 38), "F1-Help    Use ↓,↑,◄-,-►    Esc-Topics");
             EXPECT_EQ(at(23, 0, 80), std::string(80, ' '));
             if (!kWide) {
               EXPECT_EQ(at(5, 0, 10), std::string(10, ' '));
               EXPECT_EQ(pc().attr_at(5, 0), kNormal);
               EXPECT_EQ(pc().attr_at(5, 75), kNormal);
             }
           },
           {});
}

TEST_F(TextDisplayTest, TheFirstTopicOfAVolumeOpensOnItsFirstLine) {
  write_document(make_document(numbered_topics(2, 30)));
  in_topic(1, [&] { EXPECT_EQ(line(0), "Topic 1"); }, {});
}

TEST_F(TextDisplayTest, MovementKeys) {
  write_document(make_document(numbered_topics(3, 40)));
  using key::digit;
  struct Case {
    const char* what;
    std::vector<pc::KeyStroke> keys;
    const char* top;
  };
  const std::vector<Case> cases = {
      {"down", {key::kDown}, "Topic 1 line 1"},
      {"down and up", {key::kDown, key::kDown, key::kUp}, "Topic 1 line 1"},
      {"page down: the first line not shown", {key::kPgDn}, "Topic 1 line 23"},
      {"page down and up", {key::kPgDn, key::kPgDn, key::kPgUp}, "Topic 1 line 23"},
      {"page up near the start stops at the first line", {key::kDown, key::kDown, key::kPgUp}, "Topic 1"},
      {"up on the first line", {key::kUp}, "Topic 1"},
      {"next topic", {key::kRight}, "Topic 2"},
      {"next topic from inside a topic", {key::kDown, key::kRight}, "Topic 2"},
      {"previous topic from a heading", {key::kRight, key::kRight, key::kLeft}, "Topic 2"},
      {"previous topic from inside one: its own heading", {key::kRight, key::kDown, key::kDown, key::kLeft}, "Topic 2"},
      {"home, end and the centre key do not move", {key::kDown, key::kHome, key::kEnd, digit('5')}, "Topic 1 line 1"},
      {"keypad digits",
       {digit('2'), digit('3'), digit('9'), digit('8'), digit('6'), digit('2'), digit('4')},
       "Topic 2"},
      {"keypad home and end", {digit('2'), digit('7'), digit('1')}, "Topic 1 line 1"},
      {"other keys are ignored", {key::kDown, pc::keys::from_char('x'), key::f(2), pc::keys::kDel}, "Topic 1 line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Step> steps;
    for (pc::KeyStroke k : c.keys) steps.push_back({k, [] {}});
    // Only the position after the last key is checked; back() needs every case to have at least
    // one key.
    steps.back().check = [&] { EXPECT_EQ(line(0), c.top); };
    in_topic(1, [] {}, steps);
  }
}

TEST_F(TextDisplayTest, KeysWithoutMovementRedrawThePage) {
  write_document(make_document(numbered_topics(2, 40)));
  // A marked cell shows whether the page was drawn again, which its unchanged text cannot.
  auto mark = [&] { mark_cell(10, kTextColumn + 2); };
  auto redrawn = [&] {
    EXPECT_FALSE(cell_marked(10, kTextColumn + 2));
    // Marks the cell again for the next key; the 'x' at the end must leave this mark alone.
    mark();
  };
  in_topic(1, mark,
           {{key::kHome, redrawn},
            {key::kEnd, redrawn},
            {key::digit('5'), redrawn},
            {{0x4A, 0}, redrawn},
            {{0x4E, 0}, redrawn},
            {pc::keys::from_char('x'), [&] { EXPECT_TRUE(cell_marked(10, kTextColumn + 2)); }}});
}

TEST_F(TextDisplayTest, TheEndOfTheTextShowsItsNoticeOnceAndStopsForwardKeys) {
  auto topics = numbered_topics(3, 30);
  topics[2].lines.resize(5);
  write_document(make_document(topics));
  // The mark made by the opening check is not renewed, so it must survive all six keys.
  auto unchanged = [&] {
    EXPECT_TRUE(cell_marked(3, kTextColumn + 1)) << "nothing drawn";
    EXPECT_EQ(beeps(), 1);
  };
  in_topic(3,
           [&] {
             EXPECT_EQ(line(0), "Topic 3");
             EXPECT_EQ(line(5), "Topic 3 line 5");
             EXPECT_EQ(line(6), "");
             EXPECT_EQ(at(6, 0, 80), std::string(80, ' ')) << "the rest of the window is blank, margins included";
             EXPECT_TRUE(notice_shown()) << "the menu's drawing reached its end, yet the first page shows the notice";
             EXPECT_EQ(beeps(), 1);
             mark_cell(3, kTextColumn + 1);
           },
           {{key::kDown, unchanged},
            {key::kPgDn, unchanged},
            {key::kRight, unchanged},
            {key::kHome, unchanged},
            {key::kEnd, unchanged},
            {key::digit('5'), unchanged},
            {key::kUp,
             [&] {
               EXPECT_EQ(line(0), "Topic 2 line 30");
               EXPECT_EQ(line(1), "Topic 3");
               EXPECT_EQ(beeps(), 1) << "no second beep";
               EXPECT_TRUE(notice_shown());
             }},
            {key::kPgUp,
             [&] {
               EXPECT_EQ(line(0), "Topic 2 line 7");
               EXPECT_FALSE(notice_shown()) << "a full window takes the notice away";
             }},
            {key::kPgDn, [&] {
               EXPECT_EQ(line(0), "Topic 2 line 30");
               EXPECT_TRUE(notice_shown());
               // The notice went away in between, so reaching the end beeps again.
               EXPECT_EQ(beeps(), 2);
             }}});
}

TEST_F(TextDisplayTest, NextTopicInTheLastTopicShowsTheEndOfTheText) {
  write_document(make_document(numbered_topics(2, 40)));
  in_topic(2, [] {},
           {{key::kRight,
             [&] {
               // There is no further heading to go to, so the window stands past the last line.
               EXPECT_EQ(line(0), "");
               EXPECT_EQ(line(22), "");
               EXPECT_TRUE(notice_shown());
             }},
            {key::kLeft, [&] { EXPECT_EQ(line(0), "Topic 2"); }}});
}

TEST_F(TextDisplayTest, PreviousTopicOnTheFirstTopicShowsTheVolumeFromItsStart) {
  DocumentFiles doc = make_document(numbered_topics(2, 30));
  // These 80 bytes push every topic back, so the lookup entries below are made anew with that
  // offset.
  std::string title = "A TITLE PAGE\r\n\r\n" + std::string(60, '=') + "\r\n\r\n";
  doc.volumes[0] = title + doc.volumes[0];
  doc.lookup = lookup_entry_bytes('A', static_cast<uint32_t>(title.size())) +
               lookup_entry_bytes('A', static_cast<uint32_t>(title.size() + doc.positions[1]));
  write_document(doc);
  // No heading lies before the first topic, so Left goes to the start of the volume instead.
  in_topic(1, [&] { EXPECT_EQ(line(0), "Topic 1"); }, {{key::kLeft, [&] { EXPECT_EQ(line(0), "A TITLE PAGE"); }}});
}

TEST_F(TextDisplayTest, MovementAcrossChunkBoundaries) {
  // About 21 bytes a line: a page of 23 lines is some 480 bytes, a chunk some 480 lines.
  write_document(make_document({{"Long", numbered_lines("Long text", 2500)}, {"After", {"x", "y"}}}));
  // Takes the number by value: top has moved on by the time the check runs.
  auto top_is = [&](int n) {
    return [this, n] { EXPECT_EQ(line(0), n == 0 ? "Long" : "Long text line " + std::to_string(n)); };
  };
  std::vector<Step> steps;
  int top = 0;
  for (int i = 0; i < 60; ++i) steps.push_back({key::kPgDn, top_is(top += 23)});
  for (int i = 0; i < 30; ++i) steps.push_back({key::kDown, top_is(++top)});
  for (int i = 0; i < 70; ++i) steps.push_back({key::kUp, top_is(--top)});
  for (int i = 0; i < 60; ++i) steps.push_back({key::kPgUp, top_is(top = std::max(0, top - 23))});
  steps.push_back({key::kRight, [&] { EXPECT_EQ(line(0), "After"); }});
  steps.push_back({key::kLeft, top_is(0)});
  in_topic(1, top_is(0), steps);
}

TEST_F(TextDisplayTest, APageBreakShowsAsABarToTheWindowEdge) {
  write_document(make_document({{"Breaks", {"before", "\x0C", "after"}}, {"Next", {"z"}}}));
  in_topic(1,
           [&] {
             EXPECT_EQ(line(1), "before");
             for (int c = kTextColumn; c < kLastColumn; ++c) EXPECT_EQ(pc().char_at(2, c), 0x16) << c;
             EXPECT_EQ(pc().char_at(2, kLastColumn), ' ') << "the line end blanks the last column";
             EXPECT_EQ(line(3), "after");
           },
           {});
}

TEST_F(TextDisplayTest, ControlBytesShowAsTheirCharacters) {
  // The literal is split because b, c and d are hex digits and would join the escape before them.
  // The LF inside the line does not end it.
  write_document(make_document({{"Symbols", {std::string("a\x01" "b\x0A" "c\x1B" "d", 7)}}, {"Next", {"z"}}}));
  in_topic(1, [&] { EXPECT_EQ(line(1), "a☺b◙c←d"); }, {});
}

TEST_F(TextDisplayTest, ATildeInsideALineColoursTheTextBeforeItOnly) {
  write_document(make_document({{"Intro", {"Head~ and tail", "plain"}}, {"Next", {"z"}}}));
  in_topic(1,
           [&] {
             EXPECT_EQ(line(1), "Head and tail");
             EXPECT_EQ(pc().attr_at(1, kTextColumn + 3), kSelected);
             EXPECT_EQ(pc().attr_at(1, kTextColumn + 4), kNormal);
             EXPECT_EQ(pc().attr_at(2, kTextColumn), kNormal);
           },
           {});
}

TEST_F(TextDisplayTest, LinesLongerThanTheTextAreaAreCutAtItsEdge) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 80; ++i)
    lines.push_back("L" + std::to_string(i) + " " + std::string(300, static_cast<char>('a' + i % 26)));
  write_document(make_document({{"Wide lines", lines}, {"Next", {"z"}}}));
  auto page = [&](int first) {
    return [&, first] {
      for (int row = 0; row < 23; ++row) {
        std::string shown = line(row);
        // A failed ASSERT ends only this check; the later steps still run.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(kTextWidth)) << "row " << row << " is full";
        EXPECT_EQ(shown.substr(0, shown.find(' ')), "L" + std::to_string(first + row)) << row;
      }
      if (!kWide) {
        EXPECT_EQ(at(4, 70, 10), std::string(10, ' ')) << "nothing beyond the text area";
      }
      EXPECT_FALSE(notice_shown()) << "the text goes on";
    };
  };
  std::vector<Step> steps;
  for (int p = 1; p <= 2; ++p) steps.push_back({key::kPgDn, page(23 * p)});
  steps.push_back({key::kPgUp, page(23)});
  in_topic(1, [&] { EXPECT_EQ(line(1).substr(0, 3), "L1 "); }, steps);
}

TEST_F(TextDisplayTest, EveryLineOfATopicOfLongLinesCanBeReached) {
  // A page of such lines holds more text than a chunk; one line can be longer than a chunk.
  struct Case {
    const char* what;
    // 0 stands for thirty lines, the third of them long.
    int lines;
    std::size_t length;
  };
  const Case cases[] = {
      {"sixty lines of a thousand bytes", 60, 1000},
      {"one line of fifteen thousand bytes among short ones", 0, 15000},
      {"lines longer than a chunk", 26, 12000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines;
    auto label = [](int n) { return "L" + std::to_string(n); };
    // The label, a blank and the filler add up to exactly c.length bytes.
    auto long_line = [&](int n) { return label(n) + " " + std::string(c.length - label(n).size() - 1, 'x'); };
    if (c.lines == 0) {
      for (int n = 1; n <= 30; ++n) lines.push_back(n == 3 ? long_line(n) : label(n));
    } else {
      for (int n = 1; n <= c.lines; ++n) lines.push_back(long_line(n));
    }
    write_document(make_document({{"Long", lines}, {"Next", {"after"}}}));
    // Rows of the volume: the heading, the topic's lines, then the next topic's two.
    const int rows = static_cast<int>(lines.size()) + 3;
    const int last_top = rows - 22;  // the first top line with the end of the text in view
    auto shown = [&](int row) {
      std::string s = line(row);
      return s.substr(0, s.find(' '));
    };
    auto page_from = [&](int top) {
      return [&, top] {
        // Stops at the last line of the volume, since a page near the end does not fill the
        // window.
        for (int row = 0; row < 23 && top + row < rows; ++row) {
          int n = top + row;
          std::string expected = n == 0 ? "Long" : n <= static_cast<int>(lines.size()) ? label(n)
                                 : n == rows - 2                                   ? "Next"
                                                                                   : "after";
          ASSERT_EQ(shown(row), expected) << "row " << row << " of the page from " << top;
        }
        EXPECT_EQ(notice_shown(), top >= last_top);
      };
    };
    std::vector<Step> steps;
    // Two Downs more than needed: the top has to stay at last_top.
    for (int top = 1; top <= last_top + 2; ++top) steps.push_back({key::kDown, page_from(std::min(top, last_top))});
    for (int top = last_top - 1; top >= 0; --top) steps.push_back({key::kUp, page_from(top)});
    int top = 0;
    // Pages may run past last_top: to 23, then 46 for a volume of 63 lines. The PgDn after the
    // loop must change nothing, and the way back takes the same tops down to 0.
    for (; top < last_top; top += 23) steps.push_back({key::kPgDn, page_from(top + 23)});
    steps.push_back({key::kPgDn, page_from(top)});
    for (top -= 23; top > -23; top -= 23) steps.push_back({key::kPgUp, page_from(std::max(top, 0))});
    steps.push_back({key::kRight, [&] { EXPECT_EQ(line(0), "Next"); }});
    // Left on the next heading jumps back over the whole topic, however long its lines are.
    steps.push_back({key::kLeft, page_from(0)});
    in_topic(1, page_from(0), steps);
  }
}

TEST_F(TextDisplayTest, AHeadingLongerThanAChunkShowsInTheSelectedColour) {
  write_document(make_document(
      {{"Intro", numbered_lines("Intro", 5)}, {"Wide" + std::string(12000, 'w'), {"first"}}, {"End", numbered_lines("End", 30)}}));
  auto heading_shown = [&] {
    // The '~' comes after 12004 characters, far beyond the cells shown, yet they have to take its
    // colour.
    EXPECT_EQ(line(0), "Wide" + std::string(kTextWidth - 4, 'w'));
    for (int c = kTextColumn; c < kTextColumn + kTextWidth; ++c) ASSERT_EQ(pc().attr_at(0, c), kSelected) << c;
    EXPECT_EQ(line(1), "first");
    EXPECT_EQ(pc().attr_at(1, kTextColumn), kNormal);
  };
  // The heading is reached from the menu and by Left here, and by Right from the topic before in
  // the next call.
  in_topic(2, heading_shown, {{key::kRight, [&] { EXPECT_EQ(line(0), "End"); }}, {key::kLeft, heading_shown}});
  in_topic(1, [] {}, {{key::kRight, heading_shown}});
}

TEST_F(TextDisplayTest, EscReturnsToTheMenuWithTheSameSelection) {
  write_document(make_document(numbered_topics(4, 30)));
  make_pc();
  // Opens topic 3 and moves on to topic 4 before Esc.
  pc().keys({key::kDown, key::kDown, key::kEnter, key::kRight, key::kEsc});
  then([&] {
    EXPECT_EQ(at(2, 20, 8), ">Topic 3") << "moving to another topic does not move the menu";
    EXPECT_EQ(pc().attr_at(2, 21), kSelected);
  });
  pc().keys({key::kEnter});
  then([&] { EXPECT_EQ(line(0), "Topic 3"); });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

TEST_F(TextDisplayTest, KeysTypedAheadAreDroppedWithoutEndingTheProgram) {
  write_document(make_document(numbered_topics(2, 40)));
  in_topic(1,
           [&] {
             for (int i = 0; i < 3; ++i) pc().key_now(pc::keys::kDown);
           },
           {{key::kDown,
             [&] { EXPECT_EQ(line(0), "Topic 1 line 2") << "one key taken, two dropped, then the next key"; }}});
}

TEST_F(TextDisplayTest, FortyColumnModesUseTheWholeRow) {
  // Fifty characters do not fit: column 0 is blank and 39 show. The line is cut, not wrapped, so
  // Next stays on row 3.
  write_document(make_document({{"Narrow screen", {std::string(50, 'n'), "short"}}, {"Next", {"z"}}}));
  make_pc({pc::Adapter::colour, 1});
  pc().key(key::kEnter);
  then([&] {
    EXPECT_EQ(at(0, 1, 13), "Narrow screen");
    EXPECT_EQ(at(1, 0, 40), " " + std::string(39, 'n'));
    EXPECT_EQ(at(24, 1, 38), "F1-Help    Use ↓,↑,◄-,-►    Esc-Topics");
    EXPECT_EQ(at(3, 1, 4), "Next");
    EXPECT_EQ(at(23, 1, 19), "End of text reached");
  });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

}  // namespace
}  // namespace pageman::test
