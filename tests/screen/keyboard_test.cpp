// Keys through the BIOS, and the lock-key indicators that get_key keeps on row 25.
#include <gtest/gtest.h>

#include "screen/key_codes.h"
#include "screen/keyboard.h"
#include "screen/text_output.h"
#include "screen_rig.h"

namespace screen {
namespace {

using namespace testing;
namespace keys = pc::keys;

TEST(Keyboard, ReadKeyGivesAsciiOrExtendedCodes) {
  struct Case {
    pc::KeyStroke stroke;
    int code;
  };
  const Case cases[] = {
      {keys::kEsc, 27},
      {keys::kEnter, 13},
      {keys::kTab, 9},
      {keys::kBackspace, 8},
      {keys::kCtrlC, 3},
      {keys::from_char('a'), 'a'},
      {keys::kShiftTab, 271},
      {keys::function_key(1), 315},
      {keys::function_key(10), 324},
      {keys::kHome, 327},
      {keys::kUp, 328},
      {keys::kPgUp, 329},
      {keys::kLeft, 331},
      {keys::kRight, 333},
      {keys::kEnd, 335},
      {keys::kDown, 336},
      {keys::kPgDn, 337},
      {keys::kIns, 338},
      {keys::kDel, 339},
      {keys::kCtrlEnd, 373},
      {keys::kCtrlHome, 375},
  };
  Rig r;
  for (const Case& c : cases) r.pc.key(c.stroke);
  for (const Case& c : cases) EXPECT_EQ(read_key(r.s), c.code);
}

TEST(Keyboard, KeyWaitingDoesNotTakeTheKey) {
  Rig r;
  EXPECT_EQ(key_waiting(r.s), 0);
  r.pc.key_now(keys::kEsc);
  EXPECT_EQ(key_waiting(r.s), 1);
  EXPECT_EQ(key_waiting(r.s), 1);
  EXPECT_EQ(read_key(r.s), key::kEsc);
  EXPECT_EQ(key_waiting(r.s), 0);
}

TEST(Keyboard, ShiftStateShowsTheLocks) {
  Rig r;
  r.m().keyboard().set_locks(r.m(), pc::shift::kCapsLock | pc::shift::kScrollLock);
  EXPECT_EQ(shift_state(r.s) & 0xF0, 0x50);
}

TEST(Indicators, FirstGetKeyDrawsAllFourKeepingTheRowsAttributes) {
  Rig r;
  put_text_attr(r.s, 25, 1, 0x1E, std::string(80, 'x').c_str());
  r.pc.key(keys::kEsc);
  EXPECT_EQ(get_key(r.s), key::kEsc);
  EXPECT_EQ(r.pc.row_text(24), std::string(65, 'x') + "      x  x  x  ");
  EXPECT_EQ(r.attr(25, 66), 0x1E);
  EXPECT_EQ(r.s.indicator_redraw, 1);
  EXPECT_EQ(r.s.indicator_flags, 0);
}

TEST(Indicators, LockKeysPressedWhileWaitingAreShownAndTakenAway) {
  struct Case {
    const char* name;
    uint8_t lock;
    int column;
    const char* on;
  };
  const Case cases[] = {
      {"Caps Lock", pc::shift::kCapsLock, 73, "CL"},
      {"Num Lock", pc::shift::kNumLock, 76, "NL"},
      {"Scroll Lock", pc::shift::kScrollLock, 79, "SL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.pc.press_lock(c.lock);
    r.pc.key(keys::kEsc);
    EXPECT_EQ(get_key(r.s), key::kEsc);
    EXPECT_EQ(r.text(25, c.column, 2), c.on);
    EXPECT_EQ(r.s.indicator_flags, c.lock);
    r.pc.press_lock(c.lock);
    r.pc.key(keys::kEsc);
    get_key(r.s);
    EXPECT_EQ(r.text(25, c.column, 2), "  ");
    EXPECT_EQ(r.s.indicator_flags, 0);
  }
}

TEST(Indicators, InsertIsShownBeforeTheInsKeyIsReturned) {
  Rig r;
  r.pc.key(keys::kIns);
  EXPECT_EQ(get_key(r.s), key::kIns);
  EXPECT_EQ(r.text(25, 66, 6), "INSERT");
  EXPECT_EQ(r.s.indicator_flags, 0x80);
}

TEST(Indicators, WithoutRedrawOnlyChangedIndicatorsAreWritten) {
  Rig r;
  r.pc.key(keys::kEsc);
  get_key(r.s);
  put_text(r.s, 25, 66, "ins");
  put_text(r.s, 25, 79, "sl");
  r.s.indicator_redraw = 0;
  r.pc.press_lock(pc::shift::kScrollLock);
  r.pc.key(keys::kEsc);
  get_key(r.s);
  EXPECT_EQ(r.text(25, 66, 3), "ins");  // unchanged, left as it was
  EXPECT_EQ(r.text(25, 79, 2), "SL");
}

TEST(Indicators, PlacedFromTheRightOnA40ColumnScreen) {
  Rig r({pc::Adapter::colour, 1});
  r.m().keyboard().set_locks(r.m(), pc::shift::kCapsLock | pc::shift::kNumLock | pc::shift::kScrollLock);
  r.pc.key(keys::kIns);
  get_key(r.s);
  EXPECT_EQ(r.pc.row_text(24), std::string(25, ' ') + "INSERT CL NL SL");
}

}  // namespace
}  // namespace screen
