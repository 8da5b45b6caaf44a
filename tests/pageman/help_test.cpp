// The help panels: their boxes, their order for each caller and video mode, their keys, and the
// screen the caller gets back.
#include <sstream>

#include "pageman/help_panels.h"
#include "viewer_fixture.h"

namespace pageman::test {
namespace {

TEST(HelpPanels, EachPanelIsADoubleLineBoxOf23LinesOf38Characters) {
  const std::pair<const char*, const char*> all[] = {
      {panels::kSelectingTopics, "Selecting Topics"}, {panels::kPrintingTopics, "Printing Topics"},
      {panels::kChangingColors, "Changing Colors"},   {panels::kDisplayingTopics, "Displaying Topics"},
      {panels::kLocatingTopics, "Locating Topics"},
  };
  for (auto [panel, title] : all) {
    SCOPED_TRACE(title);
    std::vector<std::string> lines;
    std::string text = panel;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], "\xC9" + std::string(36, '\xCD') + "\xBB");
    EXPECT_EQ(lines[22], "\xC8" + std::string(36, '\xCD') + "\xBC");
    for (int i = 1; i < 22; ++i) {
      ASSERT_EQ(lines[i].size(), 38u) << i;
      EXPECT_EQ(lines[i].front(), '\xBA') << i;
      EXPECT_EQ(lines[i].back(), '\xBA') << i;
    }
    EXPECT_NE(lines[1].find(title), std::string::npos);
  }
}

class HelpTest : public ViewerTest {
 protected:
  HelpTest() { write_document(make_document(numbered_topics(3, 40))); }
  std::string title(int column = 20) const {
    std::string s = at(1, column + 1, 36);
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
};

TEST_F(HelpTest, TheMenusPanelsGoRoundInACircleWithoutColoursOnTheMonochromeDisplay) {
  struct Case {
    pc::MachineConfig config;
    std::vector<const char*> titles;
  };
  const Case cases[] = {
      {{}, {"Selecting Topics", "Printing Topics", "Changing Colors", "Selecting Topics"}},
      {{pc::Adapter::monochrome, 7}, {"Selecting Topics", "Printing Topics", "Selecting Topics"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.config.video_mode));
    make_pc(c.config);
    pc().keys({key::kDown, key::f(1)});
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      then([&, i] {
        EXPECT_EQ(title(), c.titles[i]);
        EXPECT_EQ(at(24, 20, 38), "◄─┘ More Help               Esc-Topics");
      });
      if (i + 1 < c.titles.size()) pc().key(key::kEnter);
    }
    pc().key(key::kEsc);
    then([&] {
      EXPECT_EQ(at(1, 20, 8), ">Topic 2") << "the menu comes back with its selection";
      EXPECT_EQ(at(24, 20, 38), "F1-Help     F6-Print All      Esc-Menu");
      EXPECT_EQ(at(5, 55, 10), std::string(10, ' ')) << "the panel is gone";
    });
    pc().key(key::kEsc);
    run();
  }
}

TEST_F(HelpTest, TheTextDisplaysPanelsGoRoundAndTheSameTextComesBack) {
  make_pc();
  pc().keys({key::kEnter, key::kPgDn, key::kDown, key::f(1)});
  then([&] {
    EXPECT_EQ(title(), "Displaying Topics");
    EXPECT_EQ(at(24, 20, 38), "◄─┘ More Help                 Esc-Text");
    EXPECT_EQ(pc().attr_at(5, 25), 0x17);
    EXPECT_EQ(pc().attr_at(23, 25), 0x0F);
  });
  pc().key(key::kEnter);
  then([&] { EXPECT_EQ(title(), "Locating Topics"); });
  pc().key(key::kEnter);
  then([&] { EXPECT_EQ(title(), "Displaying Topics"); });
  pc().key(key::kEsc);
  then([&] {
    EXPECT_EQ(at(0, kTextColumn, 15), "Topic 1 line 24");
    EXPECT_EQ(at(24, kWide ? 0 : 10, 38), "F1-Help    Use ↓,↑,◄-,-►    Esc-Topics");
  });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

TEST_F(HelpTest, KeysOtherThanEnterAndEscAreDroppedWithoutRedrawing) {
  make_pc();
  pc().key(key::f(1));
  then([&] { mark_cell(10, 30); });
  pc().keys({pc::keys::from_char('x'), key::kDown, key::f(1), key::digit('2')});
  then([&] {
    EXPECT_TRUE(cell_marked(10, 30));
    EXPECT_EQ(title(), "Selecting Topics");
  });
  pc().key(key::kEnter);
  then([&] {
    EXPECT_FALSE(cell_marked(10, 30));
    EXPECT_EQ(title(), "Printing Topics");
  });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

TEST_F(HelpTest, InFortyColumnModesTheBoxSpansColumnsOneTo38) {
  make_pc({pc::Adapter::colour, 1});
  pc().key(key::f(1));
  then([&] {
    EXPECT_EQ(
        at(0, 0, 40), " ╔" + [] {
          std::string s;
          for (int i = 0; i < 36; ++i) s += "═";
          return s;
        }() + "╗ ");
    EXPECT_EQ(title(1), "Selecting Topics");
    EXPECT_EQ(at(24, 1, 38), "◄─┘ More Help               Esc-Topics");
  });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

}  // namespace
}  // namespace pageman::test
