// The form editor in either build: cursor keys over the cell map, editing keys on a field,
// character entry through validate_key, refusals, exit keys and the result buffers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "screen/form.h"
#include "screen/key_codes.h"
#include "screen/video.h"
#include "edit_helpers.h"
#include "screen_rig.h"

namespace screen {
namespace {

using namespace testing;
using pc::KeyStroke;
using pc::headless::Sound;
namespace keys = pc::keys;

// One five-cell field at row 10, column 20, edited from a cell of it.
TEST(EditForm, EditingKeysOnAField) {
  struct Case {
    const char* name;
    const char* before;
    int at;  // cell of the field the cursor starts on
    std::vector<KeyStroke> keys;
    const char* after;
    int ends_at;
    const char* message;  // on row 25 when Esc was pressed
  };
  const Case cases[] = {
      {"Del on B", "ABC__", 1, {keys::kDel}, "AC___", 1, ""},
      {"Del on the last cell", "ABCDE", 4, {keys::kDel}, "ABCD_", 4, ""},
      {"Backspace on B", "ABC__", 1, {keys::kBackspace}, "BC___", 0, ""},
      {"Backspace on the first cell deletes there", "ABC__", 0, {keys::kBackspace}, "BC___", 0, ""},
      {"End after the text", "AB___", 0, {keys::kEnd}, "AB___", 2, ""},
      {"End on a full field", "ABCDE", 0, {keys::kEnd}, "ABCDE", 4, ""},
      {"End with only blanks after the cursor", "AB___", 3, {keys::kEnd}, "AB___", 4, ""},
      {"End with the text reaching the last cell", "AB_DE", 1, {keys::kEnd}, "AB_DE", 4, ""},
      {"End on an empty field", "_____", 0, {keys::kEnd}, "_____", 4, ""},
      {"Ctrl-End from B", "ABCDE", 1, {keys::kCtrlEnd}, "A____", 1, ""},
      {"Ctrl-Home", "ABCDE", 2, {keys::kCtrlHome}, "_____", 2, ""},
      {"insert with room", "ABCD_", 0, {keys::kIns, keys::from_char('X')}, "XABCD", 1, ""},
      {"insert in the middle", "AB___", 1, {keys::kIns, keys::from_char('x')}, "AxB__", 2, ""},
      {"insert without room", "ABCDE", 0, {keys::kIns, keys::from_char('X')}, "ABCDE", 0, "No room for insert."},
      {"insert toggled off again", "ABCDE", 1, {keys::kIns, keys::kIns, keys::from_char('x')}, "AxCDE", 2, ""},
      {"overtype inside", "Smith", 1, typed("xy"), "Sxyth", 3, ""},
      {"Left wraps to the field's end", "ABCDE", 0, {keys::kLeft}, "ABCDE", 4, ""},
      {"Right wraps to the field's start", "ABCDE", 4, {keys::kRight}, "ABCDE", 0, ""},
      {"Home", "ABCDE", 3, {keys::kHome}, "ABCDE", 0, ""},
      {"Ins alone changes nothing", "ABCDE", 3, {keys::kIns}, "ABCDE", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    RowAtKeys seen(r.pc);
    Form f;
    int field = f.field(0x05, 10, 20, 5, c.before);
    draw_form(r.s, f.first());
    EXPECT_EQ(edit(r, f, 10, 20 + c.at, c.keys), key::kEsc);
    EXPECT_EQ(shown(f.result(field)), c.after);
    EXPECT_EQ(r.cursor(), (std::pair{10, 20 + c.ends_at}));
    EXPECT_EQ(seen.last_message(), c.message);
    EXPECT_EQ(r.text(25, 1, 65), std::string(65, ' '));  // the message went at Esc
  }
}

// Fields of a small form; the label on row 1 is no cursor stop.
struct NavigationForm {
  NavigationForm() {
    f.item(0x00, linear(1, 1), 5, "Name:");
    f.field(0x05, 2, 10, 5);   // A
    f.field(0x05, 2, 20, 3);   // B
    f.field(0x05, 4, 10, 4);   // C
    f.field(0x45, 6, 30, 3);   // D, protected
    f.field(0x05, 24, 75, 10); // E, on into row 25
  }
  Form f;
};

TEST(EditForm, CursorKeysMoveBetweenFieldCells) {
  struct Case {
    const char* name;
    int row, column;
    KeyStroke key;
    int to_row, to_column;
  };
  const Case cases[] = {
      {"Right to the next field", 2, 14, keys::kRight, 2, 20},
      {"Right wraps from the last field cell", 25, 4, keys::kRight, 2, 10},
      {"Left to the previous field's end", 2, 20, keys::kLeft, 2, 14},
      {"Left wraps from the first field cell", 2, 10, keys::kLeft, 25, 4},
      {"Tab to the next field's start", 2, 11, keys::kTab, 2, 20},
      {"Tab from a protected field", 6, 31, keys::kTab, 24, 75},
      {"Tab wraps from the last field", 25, 2, keys::kTab, 2, 10},
      {"Shift-Tab inside a field", 2, 22, keys::kShiftTab, 2, 20},
      {"Shift-Tab at a field's start", 2, 20, keys::kShiftTab, 2, 10},
      {"Shift-Tab wraps to a field crossing rows", 2, 10, keys::kShiftTab, 24, 75},
      {"Up", 4, 11, keys::kUp, 2, 11},
      {"Up wraps round the bottom", 2, 11, keys::kUp, 4, 11},
      {"Down wraps round the top", 4, 11, keys::kDown, 2, 11},
      {"Up with no other field in the column", 6, 31, keys::kUp, 6, 31},
      {"Home goes to the first field cell", 6, 31, keys::kHome, 2, 10},
      {"Enter goes past the end of the row", 2, 11, keys::kEnter, 4, 10},
      {"Enter from the last field of a row", 4, 12, keys::kEnter, 6, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    NavigationForm nav;
    draw_form(r.s, nav.f.first());
    edit(r, nav.f, c.row, c.column, {c.key});
    EXPECT_EQ(r.cursor(), (std::pair{c.to_row, c.to_column}));
  }
}

TEST(EditForm, ScreenRowsBoundTheFormAndTheCursorWrap) {
  Rig r;
  r.s.screen_rows = 20;
  Form f;
  f.item(kind::kHeader, 0, 0, nullptr, 0x1F);
  f.field(0x05, 2, 10, 5);
  f.field(0x05, 22, 10, 5);  // below the rows the editor knows
  draw_form(r.s, f.first());
  EXPECT_EQ(r.attr(20, 1), 0x1F);
  EXPECT_EQ(r.attr(21, 1), 0x07);
  edit(r, f, 2, 11, {keys::kUp});
  EXPECT_EQ(r.cursor(), (std::pair{2, 11}));
  edit(r, f, 2, 14, {keys::kRight});
  EXPECT_EQ(r.cursor(), (std::pair{2, 10}));
}

TEST(EditForm, StartsOnTheCursorsFieldOrTheNextOne) {
  Rig r;
  NavigationForm nav;
  draw_form(r.s, nav.f.first());  // leaves the cursor on the label
  r.pc.key(keys::kEsc);
  edit_form(r.s, nav.f.first());
  EXPECT_EQ(r.cursor(), (std::pair{2, 10}));
  edit(r, nav.f, 4, 12, {});
  EXPECT_EQ(r.cursor(), (std::pair{4, 12}));
  edit(r, nav.f, 3, 1, {});  // between fields
  EXPECT_EQ(r.cursor(), (std::pair{4, 10}));
}

TEST(EditForm, WithoutFieldsTheCursorStaysAndEveryKeyIsRefused) {
  Rig r;
  RowAtKeys seen(r.pc);
  Form f;
  f.item(0x00, linear(3, 3), 5, "label");
  draw_form(r.s, f.first());
  for (KeyStroke k : {keys::from_char('a'), keys::kDel, keys::kBackspace, keys::kCtrlEnd, keys::kCtrlHome}) {
    SCOPED_TRACE(k.scan);
    r.pc.clear_sounds();
    edit(r, f, 7, 7, {k, keys::kRight, keys::kUp});
    EXPECT_EQ(r.cursor(), (std::pair{7, 7}));
    ASSERT_GE(seen.rows.size(), 3u);
    // The refusal showed at the next key (Right), and was gone by the one after.
    std::string at_right = seen.rows[seen.rows.size() - 3];
    EXPECT_EQ(at_right.substr(0, std::strlen(r.s.protected_message)), r.s.protected_message);
    EXPECT_EQ(seen.last_message(), "");
    ASSERT_EQ(r.pc.sounds().size(), 1u);
    EXPECT_EQ(r.pc.sounds()[0].kind, Sound::buzz);
  }
  EXPECT_EQ(r.text(3, 3, 5), "label");
}

TEST(EditForm, ProtectedFieldsRefuseEditingKeysButTakeCharacters) {
  Rig r;
  RowAtKeys seen(r.pc);
  Form f;
  int field = f.field(0x45, 5, 5, 4, "Yes_");
  int other = f.field(0x05, 7, 5, 4, "abcd");
  draw_form(r.s, f.first());
  for (KeyStroke k : {keys::kDel, keys::kBackspace, keys::kCtrlEnd}) {
    SCOPED_TRACE(k.scan);
    edit(r, f, 5, 5, {k});
    EXPECT_EQ(seen.last_message(), r.s.protected_message);
    EXPECT_EQ(shown(f.result(field)), "Yes_");
  }
  std::vector<uint8_t> codes;
  r.s.validate_key = [&](int16_t* key, uint8_t code, const char**) {
    codes.push_back(code);
    *key = static_cast<int16_t>(std::toupper(*key));
    return 1;
  };
  edit(r, f, 5, 6, typed("x"));
  EXPECT_EQ(shown(f.result(field)), "YXs_");
  EXPECT_EQ(codes, std::vector<uint8_t>{0x05});
  // Ctrl-Home on a protected field is allowed, and clears only the unprotected fields.
  edit(r, f, 5, 5, {keys::kCtrlHome});
  EXPECT_EQ(shown(f.result(field)), "YXs_");
  EXPECT_EQ(shown(f.result(other)), "____");
  EXPECT_EQ(seen.last_message(), "");
}

TEST(EditForm, RefusedCharactersShowTheValidatorsMessage) {
  struct Case {
    const char* name;
    const char* message;
    const char* shown;
    size_t sounds;
  };
  const Case cases[] = {
      {"with a message", "Digits only.", "Digits only.", 1},
      {"without one", nullptr, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    RowAtKeys seen(r.pc);
    Form f;
    int field = f.field(0x01, 5, 5, 3, "12_");
    draw_form(r.s, f.first());
    r.s.validate_key = [&](int16_t* key, uint8_t, const char** message) {
      if (*key >= '0' && *key <= '9') return 1;
      *message = c.message;
      return 0;
    };
    edit(r, f, 5, 7, {keys::from_char('x'), keys::kLeft});
    EXPECT_EQ(shown(f.result(field)), "12_");
    EXPECT_EQ(seen.rows[1].substr(0, std::strlen(c.shown)), c.shown);
    EXPECT_EQ(seen.last_message(), "");  // taken away at Left, which still moved the cursor
    EXPECT_EQ(r.cursor(), (std::pair{5, 6}));
    EXPECT_EQ(r.pc.sounds().size(), c.sounds);
  }
}

TEST(EditForm, TypingOnTheLastCellOfTheScreensFieldsBeepsAndStays) {
  Rig r;
  Form f;
  int field = f.field(0x05, 20, 1, 3, "abc");
  draw_form(r.s, f.first());
  edit(r, f, 20, 3, typed("Z"));
  EXPECT_EQ(shown(f.result(field)), "abZ");
  EXPECT_EQ(r.cursor(), (std::pair{20, 3}));
  ASSERT_EQ(r.pc.sounds().size(), 1u);
  EXPECT_EQ(r.pc.sounds()[0].kind, Sound::tone);
  EXPECT_EQ(r.pc.sounds()[0].hz, 50u);
  EXPECT_NEAR(static_cast<double>(r.pc.sounds()[0].duration_us), 58582.0, 5.0);
}

TEST(EditForm, DisplayOnlyItemsTakeCellsOutOfAField) {
  Rig r;
  Form f;
  int choice = f.field(0x05, 3, 1, 8, "None");
  f.item(kind::kDisplayOnly, linear(3, 2), 7);
  f.field(0x05, 5, 1, 2);
  draw_form(r.s, f.first());
  edit(r, f, 3, 1, {keys::kRight});
  EXPECT_EQ(r.cursor(), (std::pair{5, 1}));
  edit(r, f, 5, 1, {keys::kLeft});
  EXPECT_EQ(r.cursor(), (std::pair{3, 1}));
  edit(r, f, 3, 1, typed("B"));
  EXPECT_EQ(r.cursor(), (std::pair{5, 1}));
  EXPECT_EQ(f.result(choice), "Bone    ");  // the result still covers all eight cells
}

TEST(EditForm, ReturnsTheKeyThatEndedIt) {
  struct Case {
    const char* name;
    KeyStroke stroke;
    std::vector<int16_t> exit_keys;
    int returned;
  };
  const Case cases[] = {
      {"Esc", keys::kEsc, {}, key::kEsc},
      {"Ctrl-C", keys::kCtrlC, {}, key::kCtrlC},
      {"F1", keys::function_key(1), {}, key::kF1},
      {"F10", keys::function_key(10), {}, key::kF10},
      {"PgUp", keys::kPgUp, {}, key::kPgUp},
      {"PgDn", keys::kPgDn, {}, key::kPgDn},
      {"Alt-X", keys::alt('x'), {}, key::kExtended + 0x2D},
      {"Enter in the exit keys", keys::kEnter, {key::kF10, key::kEnter}, key::kEnter},
      {"a character in the exit keys", keys::from_char('q'), {'q'}, 'q'},
      {"an editing key in the exit keys", keys::kDel, {key::kDel}, key::kDel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    Form f;
    int field = f.field(0x05, 5, 5, 3, "abc");
    draw_form(r.s, f.first());
    std::vector<int16_t> list = c.exit_keys;
    list.push_back(0);
    r.s.exit_keys = c.exit_keys.empty() ? nullptr : list.data();
    set_cursor(r.s, 5, 5);
    r.pc.key(c.stroke);
    EXPECT_EQ(edit_form(r.s, f.first()), c.returned);
    EXPECT_EQ(f.result(field), "abc");  // the ending key did nothing else
    EXPECT_EQ(r.cursor(), (std::pair{5, 5}));
    EXPECT_EQ(r.s.indicator_redraw, 1);
  }
}

TEST(EditForm, ResultsHoldExactlyTheFieldsCellsAndAZero) {
  Rig r;
  Form f;
  int name = f.field(0x05, 2, 1, 10, "Smith");
  int crossing = f.field(0x05, 3, 78, 5, "ab");
  int label = f.item(0x00, linear(6, 1), 6, "Label:");
  char label_result[8] = "#######";
  f[label].result = label_result;
  draw_form(r.s, f.first());
  edit(r, f, 2, 6, typed("y"));
  EXPECT_EQ(f.result(name), "Smithy    ");
  EXPECT_EQ(f.guard(name), '#');
  EXPECT_EQ(f.result(crossing), "ab   ");
  EXPECT_EQ(std::string(label_result), "Label:");  // any item with a result buffer receives it
  EXPECT_EQ(label_result[7], 0);
}

}  // namespace
}  // namespace screen
