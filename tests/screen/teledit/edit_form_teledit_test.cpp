// The directory editor's build of the form editor: typing over a field's first character replaces
// the entry, its Enter, its map and type codes, and its texts.
#include <gtest/gtest.h>

#include "../edit_helpers.h"
#include "../screen_rig.h"
#include "pc/machine/cp437.h"
#include "screen/form.h"

namespace screen {
namespace {

using namespace testing;
using pc::headless::Sound;
namespace keys = pc::keys;

TEST(EditFormTeledit, TypingOverAFieldsFirstCharacterReplacesTheEntry) {
  struct Case {
    const char* name;
    int column;  // where typing starts; the field is at row 4, columns 4-8
    bool neighbour;  // another field right before it
    const char* after;
    int to_column;
  };
  const Case cases[] = {
      {"first cell", 4, false, "J____", 5},
      {"second cell", 5, false, "SJith", 6},
      {"first cell right after another field", 4, true, "Jmith", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    Form f;
    if (c.neighbour) f.field(0x06, 4, 1, 3, "abc");
    int field = f.field(0x05, 4, 4, 5, "Smith");
    draw_form(r.s, f.first());
    edit(r, f, 4, c.column, typed("J"));
    EXPECT_EQ(shown(f.result(field)), c.after);
    EXPECT_EQ(r.cursor(), (std::pair{4, c.to_column}));
  }
  // A one-cell stop (the rest of the item display-only) keeps what follows.
  Rig r;
  Form f;
  int choice = f.field(0x05, 3, 1, 4, "None");
  f.item(kind::kDisplayOnly, linear(3, 2), 3);
  draw_form(r.s, f.first());
  edit(r, f, 3, 1, typed("B"));
  EXPECT_EQ(f.result(choice), "Bone");
}

TEST(EditFormTeledit, EnterGoesPastTheEndOfTheCursorsRow) {
  Rig r;
  Form f;
  f.field(0x05, 5, 78, 5);  // on into row 6
  f.field(0x05, 7, 1, 2);
  draw_form(r.s, f.first());
  edit(r, f, 5, 79, {keys::kEnter});
  EXPECT_EQ(r.cursor(), (std::pair{6, 1}));
}

TEST(EditFormTeledit, KindsWithBit7AreHeadersAndBits0To5MakeTheTypeCode) {
  Rig r;
  Form f;
  int high = f.item(0x81, linear(3, 1), 2, "ab");
  char high_result[4] = "###";
  f[high].result = high_result;
  int first = f.field(0x05, 3, 10, 3, "abc");
  f.item(0xC0, linear(3, 11), 1);            // a header too: leaves the cell a field
  int second = f.field(0x7F, 3, 20, 2, "xy");
  draw_form(r.s, f.first());
  EXPECT_EQ(r.text(3, 1, 2), "ab");  // drawn all the same
  std::vector<uint8_t> codes;
  r.s.validate_key = [&](int16_t*, uint8_t code, const char**) {
    codes.push_back(code);
    return 1;
  };
  edit(r, f, 3, 1, {keys::kRight, keys::from_char('B'), keys::kTab, keys::kRight, keys::from_char('Z')});
  EXPECT_EQ(codes, (std::vector<uint8_t>{0x05, 0x3F}));
  EXPECT_EQ(shown(f.result(first)), "aBc");
  EXPECT_EQ(shown(f.result(second)), "xZ");
  EXPECT_STREQ(high_result, "###");
}

TEST(EditFormTeledit, ItsTextsAndDirectSounds) {
  using namespace pc::literals;
  Rig r;
  RowAtKeys seen(r.pc);
  Form f;
  int field = f.field(0x45, 3, 3, 3, "abc");
  draw_form(r.s, f.first());
  edit(r, f, 3, 3, {keys::kDel});
  EXPECT_EQ(seen.last_message(), "Protected position.");
  EXPECT_EQ(r.pc.sounds().size(), 1u);
  EXPECT_EQ(r.pc.sounds()[0].kind, Sound::buzz);

  r.s.no_room_message = "No room."_dos;
  edit(r, f, 3, 4, {keys::kIns, keys::from_char('x')});
  EXPECT_EQ(seen.last_message(), "No room.");
  EXPECT_EQ(f.result(field), "abc");
}

}  // namespace
}  // namespace screen
