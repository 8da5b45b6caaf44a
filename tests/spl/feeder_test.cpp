// The timer feeder: the previous timer handler first, as many characters per tick as the
// printer takes within its polling limit, the pause after a printer error and the retry of the
// same character, and the notifications around each pass.
#include <vector>

#include "pc/calls/bios_calls.h"
#include "pc/calls/extstd.h"
#include "spl_fixture.h"

namespace spl::testing {
namespace {

using pc::headless::VirtualPrinter;

TEST(Feeder, ABusyPrinterIsAskedPollsPerCharTimesATick) {
  struct Case {
    uint8_t model;
    int polls;
  };
  // The number of polls allowed per character depends on the model byte of the machine.
  for (Case c : {Case{0xFF, 14}, Case{0xFC, 33}}) {
    pc::MachineConfig cfg;
    cfg.model = c.model;
    SplPc t(cfg);
    int asked = 0;
    pc::FarPtr bios = t.m.vector(0x17);
    // Hooked before the program is run, so this becomes its previous printer handler and sees the
    // status calls the feeder makes.
    t.hook(0x17, [&, bios](pc::Machine& m, pc::Regs& r, pc::FarPtr) {
      if (r.ah() == 0x02) ++asked;
      m.call_far(bios, r);
    });
    t.run("");
    t.pc.printer(0).status = VirtualPrinter::kBusy;
    t.pc.ticks(1);
    EXPECT_EQ(asked, 0) << "nothing waiting: the printer is left alone";
    t.print("x");
    for (int tick = 1; tick <= 3; ++tick) {
      t.pc.ticks(1);
      // The count is a running total: with 14 polls it must be 14, 28 and 42. Each tick gives up
      // at the limit and the next starts with a full allowance.
      EXPECT_EQ(asked, c.polls * tick) << int{c.model};
    }
    // The character must have stayed in the ring through the three fruitless ticks to be printed
    // now.
    t.pc.printer(0).status = VirtualPrinter::kReady;
    t.pc.ticks(1);
    EXPECT_EQ(t.pc.printer(0).output, "x");
  }
}

TEST(Feeder, EachTickSendsWhatThePrinterTakes) {
  for (int per_tick : {1, 5, 40}) {
    SplPc t;
    t.run("");
    t.pc.printer(0).per_tick = per_tick;
    std::string text;
    // Neighbouring characters differ, so one that is skipped, repeated or out of order breaks the
    // comparison with the prefix.
    for (int i = 0; i < 100; ++i) text += static_cast<char>('A' + i % 50);
    t.print(text);
    for (int tick = 1; tick <= 3; ++tick) {
      t.pc.ticks(1);
      // At 40 per tick the third tick would reach 120; substr stops at the end of the text, as
      // std::min does for the waiting count.
      EXPECT_EQ(t.pc.printer(0).output, text.substr(0, static_cast<std::size_t>(per_tick * tick))) << per_tick;
      EXPECT_EQ(t.waiting(), 100 - std::min(100, per_tick * tick)) << per_tick;
    }
  }
}

TEST(Feeder, APrinterErrorPausesEighteenTicksAndRetriesTheSameCharacter) {
  for (uint8_t error : {VirtualPrinter::kIoError, VirtualPrinter::kOutOfPaper}) {
    SplPc t;
    t.run("");
    t.pc.printer(0).per_tick = 2;
    t.print("abcdef");
    t.pc.ticks(1);
    ASSERT_EQ(t.pc.printer(0).output, "ab");
    t.pc.printer(0).status = error;
    // This tick meets the error, sends nothing and starts the wait. State 2 is the pause after an
    // error, and the counter begins at 18.
    t.pc.ticks(1);
    Spool s = t.copy();
    EXPECT_EQ(s.get(block::kPauseState), 2);
    EXPECT_EQ(s.get(block::kErrorWait), 18);
    EXPECT_EQ(t.status(), 0x8E) << "paused after the error";
    t.pc.printer(0).status = VirtualPrinter::kReady;
    // Takes the counter from 18 down to 1. The next tick ends the wait and feeds at once, which is
    // why "cd" appears in that same tick.
    t.pc.ticks(17);
    EXPECT_EQ(t.pc.printer(0).output, "ab") << int{error};
    t.pc.ticks(1);
    EXPECT_EQ(t.pc.printer(0).output, "abcd") << int{error};
    t.pc.ticks(1);
    EXPECT_EQ(t.pc.printer(0).output, "abcdef") << int{error};
  }
}

TEST(Feeder, AFailedPrintIsTriedAgainAndNothingIsLost) {
  // A printer that looks ready but fails the second character twice, then takes it.
  SplPc t;
  std::string paper;
  std::vector<uint8_t> attempts;
  int failures_left = 2;
  // Stands in for the BIOS and does not call on. Status 0x90 means selected and not busy; 0x18
  // means selected with an I/O error, so the feeder learns of the failure only from the print call
  // itself.
  t.hook(0x17, [&](pc::Machine&, pc::Regs& r, pc::FarPtr) {
    if (r.ah() == 0x02) {
      r.set_ah(0x90);
    } else if (r.ah() == 0x00) {
      attempts.push_back(r.al());
      if (r.al() == 'b' && failures_left > 0) {
        --failures_left;
        r.set_ah(0x18);
      } else {
        paper += static_cast<char>(r.al());
        r.set_ah(0x90);
      }
    }
  });
  t.run("");
  t.print("abc");
  t.pc.ticks(1);
  EXPECT_EQ(paper, "a");
  // The 18th of these ticks tries 'b' again; the second failure starts another full wait, so the
  // third attempt comes 18 ticks later and 'c' follows it in the same pass.
  t.pc.ticks(18);
  EXPECT_EQ(paper, "a");
  t.pc.ticks(18);
  EXPECT_EQ(paper, "abc");
  EXPECT_EQ(attempts, (std::vector<uint8_t>{'a', 'b', 'b', 'b', 'c'}));
}

TEST(Feeder, OtherResidentsAreToldBeforeAndAfterEachPass) {
  SplPc t;
  struct Note {
    uint16_t ax, bx, cx;
    std::string text;
    uint8_t feeding;
    uint16_t out_pos;
  };
  std::vector<Note> notes;
  pc::FarPtr bios = t.m.vector(0x11);
  // The notice travels as an INT 11h call with the marker in AX and BX, the event in CX and DS:SI
  // at a 27-character text. The state is copied here because it has moved on by the time the test
  // looks at it.
  t.hook(0x11, [&, bios](pc::Machine& m, pc::Regs& r, pc::FarPtr) {
    std::string text(27, '\0');
    m.mem().copy_out(text.data(), r.ds_si(), text.size());
    Spool s = t.copy();
    notes.push_back({r.ax, r.bx, r.cx, text, s.get(block::kFeeding), s.get(block::kOutPos)});
    // Real equipment calls arrive on the same vector and still need their answer from the BIOS.
    m.call_far(bios, r);
  });
  t.run("");
  t.pc.ticks(3);
  EXPECT_TRUE(notes.empty()) << "idle ticks feed nothing and tell nobody";
  t.print("hello");
  t.pc.ticks(1);
  ASSERT_EQ(notes.size(), 2u);
  for (const Note& n : notes) {
    EXPECT_EQ(n.ax, pc::kExtstdMarker);
    EXPECT_EQ(n.bx, pc::kExtstdMarker);
    EXPECT_EQ(n.text, "EXTSTD PRINTER SPOOL WARDEN");
    // Both notices fall outside the span in which the feeding flag is set: the first before it
    // goes up, the second after it is down.
    EXPECT_EQ(n.feeding, 0);
  }
  EXPECT_EQ(notes[0].cx, pc::extstd::kFeedBegins);
  EXPECT_EQ(notes[0].out_pos, 0);
  EXPECT_EQ(notes[1].cx, pc::extstd::kFeedEnded);
  // The output position is already stored when the closing notice goes out, so a listener sees all
  // five characters of "hello" as gone.
  EXPECT_EQ(notes[1].out_pos, 5);
  t.print("more");
  t.call17(fn::kPause);
  t.pc.ticks(2);
  EXPECT_EQ(notes.size(), 2u) << "paused: no pass";
}

TEST(Feeder, ThePreviousTimerHandlerStillRunsOnEveryTick) {
  SplPc t;
  int user_ticks = 0;
  // The BIOS timer handler both advances the tick count and calls INT 1Ch, so five of each show
  // that it ran on the printing tick and on the idle ones.
  t.hook(0x1C, [&](pc::Machine&, pc::Regs&, pc::FarPtr) { ++user_ticks; });
  t.run("");
  uint32_t before = pc::bios_ticks(t.m);
  t.print("text");
  t.pc.ticks(5);
  EXPECT_EQ(pc::bios_ticks(t.m) - before, 5u);
  EXPECT_EQ(user_ticks, 5);
  EXPECT_EQ(t.pc.printer(0).output, "text");
}

}  // namespace
}  // namespace spl::testing
