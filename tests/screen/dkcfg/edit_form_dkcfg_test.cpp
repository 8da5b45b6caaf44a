// The configurator's build of the form editor: numbers moved over and typed as units, its
// Enter, its map and type codes, its texts, and its sound gate.
#include <gtest/gtest.h>

#include "../edit_helpers.h"
#include "../screen_rig.h"
#include "screen/form.h"
#include "screen/key_codes.h"

namespace screen {
namespace {

using namespace testing;
using pc::KeyStroke;
namespace keys = pc::keys;

// An integer part with a fraction (8,20-22 "." 8,24-25), a second number without one
// (10,20-22) and a plain field (12,20-25).
struct NumberForm {
  NumberForm() {
    integer = f.field(0x91, 8, 20, 3, "__5");
    f.item(0x00, linear(8, 23), 1, ".");
    fraction = f.field(0xA1, 8, 24, 2, "25");
    second = f.field(0x92, 10, 20, 3, "__9");
    plain = f.field(0x05, 12, 20, 6, "abcdef");
  }
  Form f;
  int integer, fraction, second, plain;
};

TEST(Numbers, TypingAndEditing) {
  struct Case {
    const char* name;
    int row, column;
    std::vector<KeyStroke> keys;
    const char* integer;
    const char* fraction;
    const char* second;
    int to_row, to_column;
    const char* message;
  };
  auto then = [](std::vector<KeyStroke> a, std::initializer_list<KeyStroke> b) {
    a.insert(a.end(), b);
    return a;
  };
  const Case cases[] = {
      {"a digit after arriving starts a new value", 8, 22, typed("7"), "__7", "00", "__9", 8, 22, ""},
      {"digits enter from the right", 8, 20, typed("73"), "_73", "00", "__9", 8, 22, ""},
      {"Del drops the last digit", 8, 22, then(typed("73"), {keys::kDel}), "__7", "00", "__9", 8, 22, ""},
      {"Del of the only digit leaves 0", 8, 22, then(typed("73"), {keys::kDel, keys::kDel}), "__0", "00", "__9", 8, 22,
       ""},
      {"a fourth digit is refused", 8, 22, typed("1234"), "123", "00", "__9", 8, 22, "Field full."},
      {"a leading zero goes", 8, 22, typed("05"), "__5", "00", "__9", 8, 22, ""},
      {"the point goes on to the fraction", 8, 22, typed(".7"), "__5", "75", "__9", 8, 25, ""},
      {"typing through a fraction into the next number", 8, 24, typed("124"), "__5", "12", "__4", 10, 22, ""},
      {"coming back to a number starts a new value", 8, 22,
       then(typed("12"), {keys::kRight, keys::kLeft, keys::from_char('5')}), "__5", "00", "__9", 8, 22, ""},
      {"Backspace on an integer part stays", 8, 22, then(typed("73"), {keys::kBackspace}), "__7", "00", "__9", 8, 22,
       ""},
      {"Backspace in a fraction", 8, 24, then(typed("3"), {keys::kBackspace}), "__5", "50", "__9", 8, 24, ""},
      {"Del in a fraction fills with 0", 8, 24, {keys::kDel}, "__5", "50", "__9", 8, 24, ""},
      {"Ctrl-End on an integer part", 8, 22, {keys::kCtrlEnd}, "__0", "00", "__9", 8, 22, ""},
      {"Ctrl-End on a fraction", 8, 24, {keys::kCtrlEnd}, "__0", "00", "__9", 8, 22, ""},
      {"Ctrl-Home", 8, 24, {keys::kCtrlHome}, "__0", "00", "__0", 8, 22, ""},
      {"End on a number", 8, 22, {keys::kEnd}, "__5", "25", "__9", 8, 22, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    RowAtKeys seen(r.pc);
    NumberForm n;
    draw_form(r.s, n.f.first());
    edit(r, n.f, c.row, c.column, c.keys);
    EXPECT_EQ(shown(n.f.result(n.integer)), c.integer);
    EXPECT_EQ(shown(n.f.result(n.fraction)), c.fraction);
    EXPECT_EQ(shown(n.f.result(n.second)), c.second);
    EXPECT_EQ(r.cursor(), (std::pair{c.to_row, c.to_column}));
    EXPECT_EQ(seen.last_message(), c.message);
  }
}

TEST(Numbers, CursorKeysMoveOverNumbersAsUnits) {
  struct Case {
    const char* name;
    int row, column;
    KeyStroke key;
    int to_row, to_column;
  };
  const Case cases[] = {
      {"starting on an integer part", 8, 20, keys::kIns, 8, 22},
      {"starting on a fraction", 8, 25, keys::kIns, 8, 24},
      {"Right into the fraction", 8, 22, keys::kRight, 8, 24},
      {"Right out of a fraction", 8, 24, keys::kRight, 10, 22},
      {"Left out of a fraction", 8, 24, keys::kLeft, 8, 22},
      {"Left over the previous number's fraction", 10, 22, keys::kLeft, 8, 22},
      {"Left from a plain field onto a number", 12, 20, keys::kLeft, 10, 22},
      {"Tab over the fraction", 8, 22, keys::kTab, 10, 22},
      {"Shift-Tab to the previous number", 10, 22, keys::kShiftTab, 8, 22},
      {"Shift-Tab inside a plain field", 12, 22, keys::kShiftTab, 12, 20},
      {"Up onto an integer part", 12, 21, keys::kUp, 10, 22},
      {"Up onto a fraction", 12, 25, keys::kUp, 8, 24},
      {"Enter on a number", 8, 22, keys::kEnter, 10, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    NumberForm n;
    draw_form(r.s, n.f.first());
    edit(r, n.f, c.row, c.column, {c.key});
    EXPECT_EQ(r.cursor(), (std::pair{c.to_row, c.to_column}));
  }
}

TEST(EditFormDkcfg, OvertypingTheFirstCellKeepsTheRest) {
  Rig r;
  Form f;
  int field = f.field(0x05, 4, 4, 5, "Smith");
  draw_form(r.s, f.first());
  edit(r, f, 4, 4, typed("J"));
  EXPECT_EQ(f.result(field), "Jmith");
  EXPECT_EQ(r.cursor(), (std::pair{4, 5}));
}

TEST(EditFormDkcfg, EnterLeavesAFieldAtTheRowWhereItEnds) {
  Rig r;
  Form f;
  f.field(0x05, 5, 78, 5);  // on into row 6
  f.field(0x05, 7, 1, 2);
  draw_form(r.s, f.first());
  edit(r, f, 5, 79, {keys::kEnter});
  EXPECT_EQ(r.cursor(), (std::pair{7, 1}));
}

TEST(EditFormDkcfg, MapKeepsHighKindsAndTypeCodesKeepBit7) {
  Rig r;
  Form f;
  int high = f.field(0x81, 3, 1, 2, "ab");
  int header = f.item(kind::kHeader, 0, 2, nullptr, 0x07);
  char header_result[4] = "###";
  f[header].result = header_result;
  int choice = f.field(0x4C, 3, 10, 3, "No_");
  int number = f.field(0x91, 3, 20, 2, "_1");
  int guarded = f.field(0xC5, 3, 30, 2, "xy");
  draw_form(r.s, f.first());
  std::vector<uint8_t> codes;
  r.s.validate_key = [&](int16_t*, uint8_t code, const char**) {
    codes.push_back(code);
    return 1;
  };
  edit(r, f, 3, 1,
       {keys::from_char('1'), keys::kTab, keys::from_char('Y'), keys::kTab, keys::from_char('2'), keys::kTab,
        keys::from_char('z'), keys::kDel});
  EXPECT_EQ(codes, (std::vector<uint8_t>{0x81, 0x0C, 0x91, 0x85}));
  EXPECT_EQ(f.result(high), "1b");
  EXPECT_EQ(f.result(choice), "Yo ");
  EXPECT_EQ(f.result(number), " 2");
  EXPECT_EQ(f.result(guarded), "zy");  // protected: typing reaches it, Del is refused
  EXPECT_STREQ(header_result, "###");
}

TEST(EditFormDkcfg, ItsTexts) {
  Rig r;
  RowAtKeys seen(r.pc);
  Form f;
  f.field(0x45, 3, 3, 3, "abc");
  draw_form(r.s, f.first());
  edit(r, f, 3, 3, {keys::kDel});
  EXPECT_EQ(seen.last_message(), "Protected Position.");
}

TEST(EditFormDkcfg, SoundsGoThroughTheConfiguratorsGate) {
  Rig r;
  int beeps = 0;
  std::vector<std::pair<int, int>> tones;
  r.s.beep = [&] { ++beeps; };
  r.s.beep_tone = [&](int frequency, int duration) { tones.push_back({frequency, duration}); };
  Form f;
  f.field(0x45, 3, 3, 3, "abc");
  draw_form(r.s, f.first());
  edit(r, f, 3, 5, {keys::kDel, keys::from_char('z')});
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(tones, (std::vector<std::pair<int, int>>{{50, 1}}));
  EXPECT_TRUE(r.pc.sounds().empty());
}

}  // namespace
}  // namespace screen
