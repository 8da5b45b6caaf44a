// The row-25 message line: what it covers, what it saves and puts back, and its buzz.
#include <gtest/gtest.h>

#include "screen/message_line.h"
#include "screen/text_output.h"
#include "screen_rig.h"

namespace screen {
namespace {

using namespace testing;
using pc::headless::Sound;

TEST(MessageLine, CoversColumns1To65AndPutsTheRowBack) {
  Rig r;
  put_text_attr(r.s, 25, 1, 0x30, std::string(80, '=').c_str());
  r.s.message_attribute = 0x14F;  // only the low byte counts
  EXPECT_EQ(show_message(r.s, "Only numbers."), 1);
  EXPECT_EQ(r.s.message_pending, 1);
  EXPECT_EQ(r.pc.row_text(24), "Only numbers." + std::string(52, ' ') + std::string(15, '='));
  EXPECT_EQ(r.attr(25, 1), 0x4F);
  EXPECT_EQ(r.attr(25, 65), 0x4F);
  EXPECT_EQ(r.attr(25, 66), 0x30);
  clear_message(r.s);
  EXPECT_EQ(r.pc.row_text(24), std::string(80, '='));
  EXPECT_EQ(r.attr(25, 1), 0x30);
  EXPECT_EQ(r.s.message_save[160], 0);
}

TEST(MessageLine, EveryMessageBuzzesOnce) {
  Rig r;
  show_message_line(r.s, "one");
  r.pc.advance_ms(100);
  show_message(r.s, "two");
  ASSERT_EQ(r.pc.sounds().size(), 2u);
  for (const Sound& s : r.pc.sounds()) EXPECT_EQ(s.kind, Sound::buzz);
}

TEST(MessageLine, NullTextShowsNothing) {
  Rig r;
  put_text(r.s, 25, 1, "kept");
  EXPECT_EQ(show_message(r.s, nullptr), 0);
  EXPECT_EQ(r.s.message_pending, 0);
  EXPECT_EQ(r.text(25, 1, 4), "kept");
  EXPECT_TRUE(r.pc.sounds().empty());
}

TEST(MessageLine, ShowMessageLineLeavesThePendingFlagAlone) {
  Rig r;
  show_message_line(r.s, "status");
  EXPECT_EQ(r.s.message_pending, 0);
  EXPECT_EQ(r.text(25, 1, 6), "status");
}

}  // namespace
}  // namespace screen
