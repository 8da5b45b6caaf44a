// The topic menu on the screen: what it shows, the movement keys at both ends, scrolling, entries
// of several lines, cut lines, and the keys it ignores.
#include "pageman/pageman.h"
#include "viewer_fixture.h"

namespace pageman::test {
namespace {

constexpr int kLastColumn = kWide ? 79 : 69;
constexpr uint8_t kNormal = 0x17, kSelected = 0x1F, kGrey = 0x07, kBright = 0x0F;

class MenuTest : public ViewerTest {
 protected:
  // Runs the keys in the menu, opens the selected topic and gives the heading shown on top.
  std::string topic_opened_after(std::initializer_list<pc::KeyStroke> keys) {
    make_pc();
    pc().keys(keys);
    pc().key(key::kEnter);
    std::string heading;
    then([&] { heading = at(0, kTextColumn, 9); });
    pc().keys({key::kEsc, key::kEsc});
    run();
    return heading;
  }
};

TEST_F(MenuTest, TheMenuShowsTheContentsWithTheSelectedEntryMarked) {
  write_file("DOC.CON", "Contents\r\n\r\nFirst topic ........ 1\r\nSecond topic ....... 2\r\n\x1A");
  write_file("DOC.LUT", lookup_entry_bytes('A', 0) + lookup_entry_bytes('A', 100));
  write_file("DOC.QTA", "x\x1A");
  make_pc();
  then([&] {
    EXPECT_EQ(at(0, 20, 10), " Contents ");
    EXPECT_EQ(at(2, 20, 13), ">First topic ");
    EXPECT_EQ(at(2, 33, kLastColumn - 32), std::string(kLastColumn - 32, ' ')) << "leader and page hidden";
    EXPECT_EQ(at(3, 20, 14), " Second topic ");
    EXPECT_EQ(pc().attr_at(2, 20), kSelected);
    EXPECT_EQ(pc().attr_at(2, 21), kSelected);
    EXPECT_EQ(pc().attr_at(0, 21), kNormal);
    EXPECT_EQ(pc().attr_at(3, 21), kNormal);
    EXPECT_EQ(at(22, 20, 38), "Use ↓ or ↑ to select; press Enter ◄─┘.");
    EXPECT_EQ(pc().char_at(22, 24), 0x19);
    EXPECT_EQ(at(23, 0, 80), std::string(80, ' '));
    EXPECT_EQ(at(24, 20, 38), "F1-Help     F6-Print All      Esc-Menu");
    for (int row : {0, 19, 20}) EXPECT_EQ(pc().attr_at(row, 0), kNormal) << row;
    for (int row : {21, 22}) EXPECT_EQ(pc().attr_at(row, 5), kGrey) << row;
    for (int row : {23, 24}) EXPECT_EQ(pc().attr_at(row, 5), kBright) << row;
  });
  pc().key(key::kDown);
  then([&] {
    EXPECT_EQ(at(2, 20, 2), " F") << "the old marker is blanked";
    EXPECT_EQ(at(3, 20, 2), ">S");
    EXPECT_EQ(pc().attr_at(2, 21), kNormal);
    EXPECT_EQ(pc().attr_at(3, 21), kSelected);
  });
  pc().key(key::kEsc);
  run();
}

TEST_F(MenuTest, MovementKeysStopAtBothEnds) {
  write_document(make_document(numbered_topics(12, 4)));
  using key::digit;
  struct Case {
    const char* what;
    std::initializer_list<pc::KeyStroke> keys;
    const char* opened;
  };
  const Case cases[] = {
      {"no key", {}, "Topic 1"},
      {"down", {key::kDown}, "Topic 2"},
      {"up on the first entry", {key::kUp}, "Topic 1"},
      {"down past the last entry", {key::kPgDn, key::kPgDn, key::kDown, key::kDown}, "Topic 12"},
      {"page down: ten entries", {key::kPgDn}, "Topic 11"},
      {"page down where fewer follow", {key::kDown, key::kDown, key::kPgDn}, "Topic 12"},
      {"page up past the first entry", {key::kPgDn, key::kDown, key::kPgUp, key::kPgUp}, "Topic 1"},
      {"page up: ten entries", {key::kPgDn, key::kDown, key::kPgUp}, "Topic 2"},
      {"keypad digits", {digit('3'), digit('8'), digit('2'), digit('2')}, "Topic 12"},
      {"keypad page up", {digit('3'), digit('9')}, "Topic 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected = c.opened;
    expected.resize(9, ' ');
    EXPECT_EQ(topic_opened_after(c.keys), expected);
  }
}

TEST_F(MenuTest, AContentsOfOneEntryKeepsItSelected) {
  write_document(make_document(numbered_topics(1, 4)));
  EXPECT_EQ(topic_opened_after({key::kDown, key::kPgDn, key::kUp}), "Topic 1  ");
}

TEST_F(MenuTest, TheMenuScrollsOneLineAtATimeToShowTheSelection) {
  write_document(make_document(numbered_topics(30, 4)));
  make_pc();
  for (int i = 0; i < 20; ++i) pc().key(key::kDown);
  then([&] {
    EXPECT_EQ(at(19, 20, 9), ">Topic 21");
    EXPECT_EQ(at(0, 21, 7), "Topic 2");
  });
  pc().key(key::kPgDn);
  then([&] {
    EXPECT_EQ(at(19, 20, 9), ">Topic 30");
    EXPECT_EQ(at(0, 21, 8), "Topic 11");
  });
  for (int i = 0; i < 19; ++i) pc().key(key::kUp);
  then([&] {
    EXPECT_EQ(at(0, 20, 9), ">Topic 11") << "still on the top row";
    EXPECT_EQ(at(0, 21, 8), "Topic 11");
  });
  pc().key(key::kUp);
  then([&] { EXPECT_EQ(at(0, 20, 9), ">Topic 10") << "an entry above the top row becomes the top row"; });
  pc().key(key::kEsc);
  run();
}

TEST_F(MenuTest, AnEntryAboveTheTopRowIsShownWithoutItsIndentation) {
  std::string contents;
  std::string lookup;
  for (int i = 1; i <= 25; ++i) {
    contents += "    Entry " + std::to_string(i) + " ...... " + std::to_string(i) + "\r\n";
    lookup += lookup_entry_bytes('A', static_cast<uint32_t>(i * 10));
  }
  write_file("DOC.CON", contents + "\x1A");
  write_file("DOC.LUT", lookup);
  write_file("DOC.QTA", "x\x1A");
  make_pc();
  pc().keys({key::kPgDn, key::kPgDn, key::kPgDn});
  then([&] { EXPECT_EQ(at(0, 21, 12), "    Entry 6 "); });
  pc().keys({key::kPgUp});
  for (int i = 0; i < 10; ++i) pc().key(key::kUp);
  then([&] {
    EXPECT_EQ(at(0, 20, 10), ">Entry 5  ");
    EXPECT_EQ(at(1, 21, 12), "    Entry 6 ");
  });
  pc().key(key::kEsc);
  run();
}

TEST_F(MenuTest, AnEntryOfTwoLinesIsSelectedAsAWhole) {
  write_file("DOC.CON", "First ...... 1\r\nA second entry that\r\n  runs on ....... 2\r\nThird ... 3\r\n\x1A");
  write_file("DOC.LUT", lookup_entry_bytes('A', 0) + lookup_entry_bytes('A', 100) + lookup_entry_bytes('A', 200));
  write_file("DOC.QTA", "x\x1A");
  make_pc();
  pc().key(key::kDown);
  then([&] {
    EXPECT_EQ(at(1, 20, 3), ">A ");
    EXPECT_EQ(at(2, 20, 3), "   ") << "the marker stands on the first line only";
    for (int row : {1, 2}) EXPECT_EQ(pc().attr_at(row, 23), kSelected) << row;
    EXPECT_EQ(pc().attr_at(0, 21), kNormal);
    EXPECT_EQ(pc().attr_at(3, 21), kNormal);
  });
  pc().key(key::kDown);
  then([&] { EXPECT_EQ(at(3, 20, 6), ">Third"); });
  pc().key(key::kEsc);
  run();
}

TEST_F(MenuTest, ASectionTitleIsShownButPassedOver) {
  write_file("DOC.CON", "Alpha ..... 1\r\n\r\nPart Two\r\n\r\nBeta ..... 2\r\n\x1A");
  write_file("DOC.LUT", lookup_entry_bytes('A', 0) + lookup_entry_bytes('A', 100));
  write_file("DOC.QTA", "x\x1A");
  make_pc();
  pc().key(key::kDown);
  then([&] {
    EXPECT_EQ(at(2, 20, 9), " Part Two");
    EXPECT_EQ(at(4, 20, 5), ">Beta");
  });
  pc().key(key::kEsc);
  run();
}

TEST_F(MenuTest, LinesLongerThanTheWindowAreCutAtItsEdge) {
  std::string long_title(90, 'W');
  write_file("DOC.CON", long_title + " .... 1\r\nNext ..... 2\r\n\x1A");
  write_file("DOC.LUT", lookup_entry_bytes('A', 0) + lookup_entry_bytes('A', 100));
  write_file("DOC.QTA", "x\x1A");
  make_pc();
  then([&] {
    EXPECT_EQ(at(0, 21, kLastColumn - 20), std::string(kLastColumn - 20, 'W'));
    if (!kWide) {
      EXPECT_EQ(at(0, 70, 10), std::string(10, ' ')) << "nothing is written beyond the window";
      EXPECT_EQ(pc().attr_at(0, 70), kNormal);
    }
    EXPECT_EQ(at(1, 20, 6), " Next ") << "the rest of the cut line does not run on";
  });
  pc().key(key::kEsc);
  run();
}

TEST_F(MenuTest, AnEntryTallerThanTheWindowIsShownFromItsFirstLine) {
  std::string contents = "Before ..... 1\r\n";
  for (int i = 1; i <= 24; ++i) contents += "tall line " + std::to_string(i) + "\r\n";
  contents += "tall end ..... 2\r\nAfter ..... 3\r\n\x1A";
  write_file("DOC.CON", contents);
  write_file("DOC.LUT", lookup_entry_bytes('A', 0) + lookup_entry_bytes('A', 100) + lookup_entry_bytes('A', 200));
  write_file("DOC.QTA", "x\x1A");
  make_pc();
  pc().key(key::kDown);
  then([&] {
    EXPECT_EQ(at(0, 20, 12), ">tall line 1");
    EXPECT_EQ(at(19, 21, 13), "tall line 20 ");
  });
  pc().key(key::kDown);
  then([&] { EXPECT_EQ(at(19, 20, 6), ">After"); });
  pc().key(key::kEsc);
  run();
}

TEST_F(MenuTest, IgnoredKeysDoNotRedrawAndMovesRedrawInPlace) {
  write_document(make_document(numbered_topics(3, 4)));
  make_pc();
  then([&] {
    mark_cell(0, 30);
    mark_cell(21, 5);
  });
  pc().keys({pc::keys::from_char('x'), key::f(3), key::f(10), pc::keys::kHome, key::digit('5')});
  then([&] { EXPECT_TRUE(cell_marked(0, 30)) << "no redraw after an ignored key"; });
  pc().key(key::kDown);
  then([&] {
    EXPECT_FALSE(cell_marked(0, 30)) << "the menu was drawn again";
    EXPECT_TRUE(cell_marked(21, 5)) << "without clearing the screen";
  });
  pc().key(key::kEsc);
  run();
}

TEST_F(MenuTest, KeysTypedAheadAreDropped) {
  write_document(make_document(numbered_topics(5, 4)));
  make_pc();
  // Three keys typed before the menu reads its first one: none of them acts.
  std::string heading;
  pc().key(key::kEnter);
  then([&] { heading = at(0, kTextColumn, 7); });
  pc().keys({key::kEsc, key::kEsc});
  int code = pc().run(
      [](pc::Machine& m) {
        for (pc::KeyStroke k : {pc::keys::kDown, pc::keys::kDown, pc::keys::kDown}) m.keyboard().press(m, k);
        return pageman_main(m);
      },
      " DOC");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(heading, "Topic 1");
  EXPECT_EQ(pc().script_left(), 0u);
}

}  // namespace
}  // namespace pageman::test
