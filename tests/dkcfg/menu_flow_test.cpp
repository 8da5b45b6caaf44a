// The whole program on a headless PC: the title wait, the menus with their page keys and checks,
// Esc and F10, and the 40-column start.
#include <gtest/gtest.h>

#include "dkcfg_fixture.h"
#include "pc/calls/bios_calls.h"
#include "tests/support/test_name.h"

namespace dkcfg::testing {
namespace {

using namespace pc::keys;

constexpr uint32_t kAt = 3000;

struct MenuRig : Rig {
  explicit MenuRig(const ConfigBlock& block = organizer_block(), const pc::MachineConfig& c = {}) : Rig(c) {
    file = program_file(8000, kAt, block);
    folder.put("DK.EXE", file);
  }
  void look(std::function<void()> f) { pc.action(std::move(f)); }
  std::string file;
};

TEST(MenuFlow, EscWritesNothingEvenAfterChanges) {
  MenuRig rig;
  rig.pc.keys({from_char('2'), kPgDn, kEsc});  // 24-hour time format, then away
  EXPECT_EQ(rig.run(" -q DK.EXE"), 0);
  EXPECT_EQ(rig.folder.get("DK.EXE"), rig.file);
}

TEST(MenuFlow, F10WritesTheEditedBlockAndNothingElse) {
  MenuRig rig;
  rig.pc.keys({kDown, from_char('2'), function_key(10)});
  EXPECT_EQ(rig.run(" -q DK.EXE"), 0);
  std::string expect = rig.file;
  expect[kAt + field::kTimeFormat] = '2';
  EXPECT_EQ(rig.folder.get("DK.EXE"), expect);
  EXPECT_EQ(rig.row(1), std::string(80, ' ')) << "the screen is cleared at the end";
}

TEST(MenuFlow, F10WritesEvenWhenNothingChanged) {
  MenuRig rig;
  rig.pc.set_fault('C', pc::DriveFault::write_protected);  // so that the attempt shows
  std::string report;
  rig.pc.key(function_key(10));
  rig.look([&] { report = rig.row(1); });
  rig.pc.key(kEnter);
  EXPECT_EQ(rig.run(" -q DK.EXE"), 0) << "a failed save still ends with 0";
  EXPECT_EQ(report.substr(0, 43), "The diskette in drive C is write protected.");
}

TEST(MenuFlow, FirstScreenShowsTheOwnIdentification) {
  MenuRig rig;
  std::string title, status;
  uint8_t status_attribute = 0;
  rig.look([&] {
    title = rig.row(1);
    status = rig.row(25);
    status_attribute = rig.pc.attr_at(24, 0);
  });
  rig.pc.key(kEsc);
  rig.run(" -q DK.EXE");
  EXPECT_EQ(title.substr(26, 28), "Datebook Keeper Profile Menu");
  EXPECT_EQ(status.substr(0, 11), "DKCFG V1.00");
  EXPECT_EQ(status_attribute, read_own_block()[field::kAttrStatusFields]);
}

TEST(MenuFlow, PageKeysStopAtBothEndsWithABeep) {
  MenuRig rig;
  std::vector<std::string> titles;
  auto title = [&] { rig.look([&] { titles.push_back(rig.row(1)); }); };
  rig.pc.key(kPgUp);
  for (int i = 0; i < 4; ++i) rig.pc.key(kPgDn);
  title();
  rig.pc.pause_ms(100);  // buzzes closer together would count as one
  rig.pc.key(kPgDn);
  title();
  rig.pc.keys({kEsc});
  rig.pc.clear_sounds();
  rig.run(" -q DK.EXE");
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_NE(titles[0].find("Color Profile Menu"), std::string::npos);
  EXPECT_EQ(titles[1], titles[0]);
  EXPECT_EQ(rig.pc.sounds().size(), 2u);
}

struct Check {
  const char* what;
  int pages_down;                  // from the first screen
  std::vector<pc::KeyStroke> edit;
  pc::KeyStroke leave;
  std::string message;
  int row;
};

class ScreenChecks : public ::testing::TestWithParam<Check> {};

TEST_P(ScreenChecks, KeepTheUserOnTheScreen) {
  const Check& c = GetParam();
  MenuRig rig;
  for (int i = 0; i < c.pages_down; ++i) rig.pc.key(kPgDn);
  for (auto k : c.edit) rig.pc.key(k);
  rig.pc.key(c.leave);
  std::string status, title_before, title_after;
  int row = 0;
  rig.look([&] {
    status = rig.row(25);
    row = rig.pc.cursor().row + 1;
    title_after = rig.row(1);
  });
  rig.pc.key(kEsc);
  rig.run(" -q DK.EXE");
  EXPECT_EQ(status.substr(0, c.message.size()), c.message) << c.what;
  EXPECT_EQ(row, c.row) << c.what;
  EXPECT_EQ(rig.folder.get("DK.EXE"), rig.file) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ScreenChecks,
    ::testing::Values(Check{"lines per page 9, PgDn",
                            3,
                            {kDown, from_char('9')},
                            kPgDn,
                            "The lines per page must be >=10 and <=999",
                            10},
                      Check{"lines per page 9, PgUp",
                            3,
                            {kDown, from_char('9')},
                            kPgUp,
                            "The lines per page must be >=10 and <=999",
                            10},
                      Check{"lines per page 9, F10",
                            3,
                            {kDown, from_char('9')},
                            function_key(10),
                            "The lines per page must be >=10 and <=999",
                            10},
                      Check{"printout file", 3, {from_char(':')}, kPgDn, "Invalid printout file specification", 7},
                      Check{"alarm time", 2, {kTab, kTab, from_char('9')}, kPgUp, "Invalid time specification", 16},
                      Check{"help file",
                            0,
                            {kDown, kDown, kDown, from_char('*'), from_char(':'), from_char('x')},
                            kPgDn,
                            "Invalid help file specification",
                            13},
                      Check{"reminder files",
                            0,
                            {kDown, kDown, kDown, kDown, kEnd, from_char(':')},
                            function_key(10),
                            "Invalid reminder files specification",
                            16}),
    test_support::named_by(&Check::what));

TEST(MenuFlow, LinesPerPage10Passes) {
  MenuRig rig;
  rig.pc.keys({kPgDn, kPgDn, kPgDn, kDown, from_char('1'), from_char('0'), function_key(10)});
  rig.run(" -q DK.EXE");
  EXPECT_EQ(get16(organizer_block(), field::kLinesPerPage), 80);
  std::string saved = rig.folder.get("DK.EXE");
  EXPECT_EQ(static_cast<uint8_t>(saved[kAt + field::kLinesPerPage]), 10);
}

TEST(MenuFlow, InsertOnAChoiceFieldIsRefused) {
  ConfigBlock general = read_own_block();
  MenuRig rig(general);
  std::string field_before, field_after, status;
  rig.pc.keys({kPgDn, kIns, from_char('b')});
  rig.look([&] {
    field_after = rig.pc.text(5, 28, 7);
    status = rig.row(25);
  });
  rig.pc.keys({kIns, from_char('b')});
  rig.look([&] { field_before = rig.pc.text(5, 28, 7); });
  rig.pc.key(kEsc);
  rig.run(" -q DK.EXE");
  EXPECT_EQ(field_after, "White  ");
  EXPECT_EQ(status.substr(0, 19), "No room for insert.");
  EXPECT_EQ(field_before, "Blue   ");
}

TEST(MenuFlow, TheTitleStaysTwoSecondsWithoutQuickMode) {
  for (bool quick : {false, true}) {
    MenuRig rig;
    rig.pc.key(kEsc);  // typed ahead: read by the first menu
    uint64_t start = rig.pc.now_us();
    rig.run(quick ? " -q DK.EXE" : " DK.EXE");
    uint64_t took = rig.pc.now_us() - start;  // the clock moves only while the program waits
    if (quick) EXPECT_LT(took, 200'000u);
    else EXPECT_GE(took, 1'950'000u);  // the clock counts in ticks of 55 ms
  }
}

TEST(MenuFlow, FortyColumnModeTitleThenMenusInMode2ThenBack) {
  pc::MachineConfig c;
  c.video_mode = 1;
  MenuRig rig(organizer_block(), c);
  std::string title_row;
  int menu_columns = 0;
  rig.pc.action([&] { title_row = rig.pc.text(4, 0, 40); });
  rig.pc.pause_ms(2500);  // past the title's two seconds
  rig.look([&] { menu_columns = rig.pc.columns(); });
  rig.pc.key(kEsc);
  rig.run(" DK.EXE");
  EXPECT_EQ(title_row.substr(0, 4), " ┌");
  EXPECT_EQ(menu_columns, 80);
  EXPECT_EQ(rig.pc.columns(), 40);
}

}  // namespace
}  // namespace dkcfg::testing
