// The hot keys: Alt-LeftShift-X clears and Alt-LeftShift-B begins a new document, taken out of
// the keyboard stream, deferred to the end of a feeding pass, passed on when switched off, and
// acting on the copy installed last.
#include <vector>

#include "pc/calls/bios_calls.h"
#include "spl_fixture.h"

namespace spl::testing {
namespace {

using pc::KeyStroke;
namespace shift = pc::shift;
namespace keys = pc::keys;

const KeyStroke kClearKey = keys::alt('x', shift::kLeftShift);
const KeyStroke kNewDocumentKey = keys::alt('b', shift::kLeftShift);

TEST(HotKeys, OnlyAltWithLeftShiftOnXOrBIsTakenOut) {
  struct Case {
    const char* what;
    KeyStroke key;
    bool hot;
  };
  // Other modifiers held as well do not matter, as the Ctrl case shows, but the right Shift key
  // does not stand in for the left one.
  const std::vector<Case> cases = {
      {"Alt-LeftShift-X", kClearKey, true},
      {"Alt-LeftShift-B", kNewDocumentKey, true},
      {"Ctrl-Alt-LeftShift-X", {0x2D, 0, shift::kCtrl | shift::kAlt | shift::kLeftShift}, true},
      {"Alt-X", keys::alt('x'), false},
      {"Alt-RightShift-X", keys::alt('x', shift::kRightShift), false},
      {"Shift-X", keys::from_char('X'), false},
      {"Alt-LeftShift-C", keys::alt('c', shift::kLeftShift), false},
  };
  for (const Case& c : cases) {
    SplPc t;
    t.run("");
    // A printer that takes nothing keeps the four characters in the ring, so the waiting count
    // tells what the key did.
    t.pc.printer(0).per_tick = 0;
    t.print("wait");
    t.pc.key_now(c.key);
    uint16_t key = 0;
    // A hot key must not reach the keyboard buffer at all, while any other key has to arrive there
    // with its code unchanged.
    EXPECT_EQ(pc::kbd_check(t.m, &key), !c.hot) << c.what;
    if (!c.hot) {
      EXPECT_EQ(key, c.key.code()) << c.what;
    }
    // Taking the key out must not swallow the release of Alt and Shift, or the BIOS would go on
    // treating them as held.
    EXPECT_EQ(t.m.mem().read8(pc::bios_data(pc::bda::kKbdFlags)) & shift::kHeld, 0) << c.what << ": modifiers released";
    // Still 4 if the key was not hot, 0 after a clear (scan code 0x2D is X), and 5 after a new
    // document, which adds its form feed.
    uint16_t expected_waiting = !c.hot ? 4 : c.key.scan == 0x2D ? 0 : 5;
    EXPECT_EQ(t.waiting(), expected_waiting) << c.what;
  }
}

TEST(HotKeys, ClearEmptiesTheBufferAtOnce) {
  SplPc t;
  t.run("");
  t.pc.printer(0).per_tick = 4;
  t.print("0123456789");
  t.pc.ticks(1);
  t.pc.key_now(kClearKey);
  pc::Regs q = t.call17(fn::kQuery);
  EXPECT_EQ(q.al(), 0x80);
  EXPECT_EQ(q.bx, 0);
  // Six characters were still waiting when the key came; further ticks must not bring any of them
  // out.
  t.pc.ticks(3);
  EXPECT_EQ(t.pc.printer(0).output, "0123");
}

TEST(HotKeys, NewDocumentStoresAFormFeedThatAReprintStartsFrom) {
  SplPc t;
  t.run("");
  t.print("letter one");
  t.pc.key_now(kNewDocumentKey);
  t.print("letter two");
  Spool s = t.copy();
  EXPECT_EQ(s.ring(10), '\f');
  // "letter one" fills positions 0 to 9. The mark is on the form feed itself, so a reprint sends
  // the form feed again before the text.
  EXPECT_EQ(s.get(block::kDocMark), 10);
  t.pc.ticks(1);
  EXPECT_EQ(t.call17(fn::kReprintDocument).al() & 0x80, 0x80);
  t.pc.ticks(1);
  EXPECT_EQ(t.pc.printer(0).output, "letter one\fletter two\fletter two");
}

TEST(HotKeys, DuringAFeedingPassTheyActOnceAtItsEnd) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> pressed;
    int clears, new_documents;
    uint16_t waiting_after;
  };
  // Three of the ten characters go out in the pass, which leaves 7, or 8 with the form feed.
  // Pressing clear twice acts once. With both pending the ring ends empty, so the clear takes
  // effect after the new document although it was pressed first.
  const std::vector<Case> cases = {
      {"clear", {kClearKey}, 1, 0, 0},
      {"clear twice", {kClearKey, kClearKey}, 1, 0, 0},
      {"new document", {kNewDocumentKey}, 0, 1, 7 + 1},
      {"both", {kClearKey, kNewDocumentKey}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SplPc t;
    int clears = 0, new_documents = 0;
    t.run("");
    Spool s = t.copy();
    t.pc.printer(0).per_tick = 3;
    t.print("0123456789");
    // Count what reaches this copy's printer service from here on.
    pc::FarPtr spl = t.m.vector(0x17);
    // Put in front after the program is resident, so the clear and new document calls made for the
    // deferred keys come through here and can be counted.
    t.m.set_vector(0x17, t.m.install_entry(t.m.near_alloc(8), [&, spl](pc::Machine& m, pc::Regs& r, pc::FarPtr) {
      if (r.ah() == fn::kClear) ++clears;
      if (r.ah() == fn::kNewDocument) ++new_documents;
      m.call_far(spl, r);
    }));
    int accepted = 0;
    t.pc.printer(0).on_accept = [&](uint8_t) {
      // Presses the keys at the second of the three characters, in the middle of the pass, and at
      // no other time.
      if (++accepted != 2) return;
      for (KeyStroke k : c.pressed) t.pc.key_now(k);
      EXPECT_EQ(clears + new_documents, 0) << c.what << ": nothing yet, the feeder is running";
      EXPECT_NE(s.get(block::kDeferredKeys), 0) << c.what;
    };
    t.pc.ticks(1);
    EXPECT_EQ(t.pc.printer(0).output, "012") << c.what << ": the pass went on";
    EXPECT_EQ(clears, c.clears) << c.what;
    EXPECT_EQ(new_documents, c.new_documents) << c.what;
    EXPECT_EQ(s.get(block::kDeferredKeys), 0) << c.what;
    EXPECT_EQ(t.waiting(), c.waiting_after) << c.what;
    // Deferring concerns only the action; the keystroke itself is taken out straight away.
    EXPECT_FALSE(pc::kbd_check(t.m)) << c.what;
    // A further tick runs another pass if characters are left, and must not repeat the deferred
    // work.
    t.pc.ticks(1);
    EXPECT_EQ(clears, c.clears) << c.what << ": once";
  }
}

TEST(HotKeys, SwitchedOffTheKeyIsStillTakenButChangesNothing) {
  SplPc t;
  t.run("");
  t.pc.printer(0).per_tick = 0;
  t.print("waiting");
  // A switched-off copy passes a clear on to the previous handler, so the seven characters survive
  // and are still there once it is switched on again.
  t.call17(fn::kSwitchOff);
  t.pc.key_now(kClearKey);
  EXPECT_FALSE(pc::kbd_check(t.m));
  t.call17(fn::kSwitchOn);
  EXPECT_EQ(t.waiting(), 7);
}

TEST(HotKeys, TheCopyInstalledLastTakesThem) {
  SplPc t;
  t.run("");
  t.run(" P=2");
  for (uint16_t printer : {0, 1}) {
    t.pc.printer(printer).per_tick = 0;
    t.print("text", printer);
  }
  // The copy for the second printer was installed last and its keyboard handler comes first. It
  // keeps the key, so the copy behind it never clears its own ring.
  t.pc.key_now(kClearKey);
  EXPECT_EQ(t.waiting(0), 4);
  EXPECT_EQ(t.waiting(1), 0);
}

}  // namespace
}  // namespace spl::testing
