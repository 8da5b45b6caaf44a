// The resident printer service: storing into the ring until it is full, the print call that
// waits while the clock runs, wrapping, marks that overwriting invalidates, the status answers,
// and every call that is not this copy's passing to the previous handler unchanged.
#include <vector>

#include "spl_fixture.h"

namespace spl::testing {
namespace {

// The letters repeat every 26, which does not divide 1024, so a ring position used twice changes
// its letter: character 0 is 'a' and character 1024 is 'k'. A character overwritten too early
// would show.
std::string pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST(PrinterService, AFullRingMakesThePrintCallWaitWhileTicksFeedThePrinter) {
  SplPc t;
  t.run(" 1");
  t.pc.printer(0).per_tick = 0;  // takes nothing for now
  std::string text = pattern(1025);
  // Stops one short of the 1 KB ring, so that the next character is the one that fills it and gets
  // the busy answer, bit 7 clear.
  t.print(text.substr(0, 1023));
  Spool s = t.copy();
  EXPECT_EQ(s.get(block::kSpoolState), 1);
  EXPECT_EQ(t.print(static_cast<uint8_t>(text[1023])), 0x10);
  EXPECT_EQ(s.get(block::kSpoolState), 2) << "the 1024th character fills the ring";
  EXPECT_EQ(t.call17(0x02).ah(), 0x10);
  EXPECT_EQ(t.waiting(), 1024);

  bool returned = false;
  uint64_t ticks_at_call = t.m.ticks_raised();
  // The pause and the action are queued before the call because it does not return while the ring
  // is full; they have to run from inside its wait. 500 ms are about 9.1 ticks at 18.2 a second,
  // hence at least 9 below.
  t.pc.pause_ms(500);
  t.pc.action([&] {
    EXPECT_FALSE(returned);
    EXPECT_EQ(s.get(block::kSpoolState), 2);
    EXPECT_EQ(t.pc.printer(0).output, "");
    EXPECT_TRUE(t.m.interrupts_enabled()) << "the call waits with interrupts enabled";
    t.pc.printer(0).per_tick = 10;
  });
  pc::Regs r = t.call17(0x00, 0, static_cast<uint8_t>(text[1024]));
  returned = true;
  EXPECT_EQ(r.ah(), 0x10);
  EXPECT_EQ(r.al(), text[1024]);
  EXPECT_GE(t.m.ticks_raised() - ticks_at_call, 9u);
  EXPECT_EQ(t.pc.printer(0).output, text.substr(0, 10)) << "one tick made room";
  EXPECT_EQ(s.get(block::kInPos), 1) << "stored at the start of the ring";
  EXPECT_EQ(s.ring(0), text[1024]);

  t.pc.printer(0).per_tick = -1;
  // The last character lies at position 0 but is read after position 1023, so the feeder has to
  // wrap to send it last.
  t.pc.ticks(1);
  EXPECT_EQ(t.pc.printer(0).output, text) << "nothing lost, nothing twice";
  EXPECT_EQ(s.get(block::kSpoolState), 0);
}

TEST(PrinterService, APausedFullRingWaitsForResume) {
  SplPc t;
  t.run(" 1");
  t.pc.printer(0).per_tick = 0;
  t.print(pattern(1024));
  t.call17(fn::kPause);
  t.pc.printer(0).per_tick = -1;  // ready now, but paused on request
  bool resumed = false;
  t.pc.pause_ms(2000);
  t.pc.action([&] {
    EXPECT_EQ(t.pc.printer(0).output, "") << "paused: nothing printed";
    // Resume comes in as a nested interrupt while the print call below is still waiting. The
    // service has to accept it then, or that call would go on waiting.
    EXPECT_EQ(t.call17(fn::kResume).al() & 0x80, 0x80);
    resumed = true;
  });
  t.print('!');
  EXPECT_TRUE(resumed);
  t.pc.ticks(1);
  EXPECT_EQ(t.pc.printer(0).output, pattern(1024) + "!");
}

TEST(PrinterService, StatusAnswers) {
  struct Case {
    const char* state;
    uint8_t printer;  // the printer's own status
    int stored;       // characters stored; 1024 fills the ring
    uint8_t expected;
  };
  // An idle copy passes on the printer's status when bit 7 says ready, as D0h shows with its extra
  // bit. Otherwise it answers 90h all the same, since the ring can take a character. A full ring
  // gives 10h even when the printer is ready.
  const std::vector<Case> cases = {
      {"idle, printer ready", 0x90, 0, 0x90}, {"idle, printer ready with other bits", 0xD0, 0, 0xD0},
      {"idle, printer busy", 0x10, 0, 0x90},  {"idle, printer out of paper", 0x38, 0, 0x90},
      {"characters waiting", 0x10, 5, 0x90},  {"full", 0x90, 1024, 0x10},
  };
  for (const Case& c : cases) {
    SplPc t;
    t.run(" 1");
    t.pc.printer(0).per_tick = 0;
    t.print(pattern(static_cast<std::size_t>(c.stored)));
    t.pc.printer(0).per_tick = -1;
    t.pc.printer(0).status = c.printer;
    EXPECT_EQ(t.call17(0x02).ah(), c.expected) << c.state;
  }
}

TEST(PrinterService, WhileFeedingPrintCallsAreRefusedAndTheStatusIsBusy) {
  SplPc t;
  t.run("");
  t.print("abc");
  std::vector<uint8_t> print_answers, status_answers;
  // This runs inside the feeder for each character sent. 08h means the X was refused and not
  // stored; otherwise each X sent would bring in another.
  t.pc.printer(0).on_accept = [&](uint8_t) {
    // Another interrupt handler (a print-screen, say) calls while the feeder runs.
    print_answers.push_back(t.print('X'));
    status_answers.push_back(t.call17(0x02).ah());
  };
  t.pc.ticks(1);
  EXPECT_EQ(t.pc.printer(0).output, "abc");
  EXPECT_EQ(print_answers, (std::vector<uint8_t>{0x08, 0x08, 0x08}));
  EXPECT_EQ(status_answers, (std::vector<uint8_t>{0x10, 0x10, 0x10}));
  EXPECT_EQ(t.waiting(), 0);
}

TEST(PrinterService, InitialiseAndOtherFunctionsDoNotReachThePrinter) {
  SplPc t;
  int reached = 0;
  pc::FarPtr bios = t.m.vector(0x17);
  // The hook is placed before the installer runs, so it sits between SPL and the BIOS and counts
  // what SPL lets through.
  t.hook(0x17, [&, bios](pc::Machine& m, pc::Regs& r, pc::FarPtr) {
    ++reached;
    m.call_far(bios, r);
  });
  t.run("");
  for (uint8_t ah : {0x01, 0x03, 0x7F}) EXPECT_EQ(t.call17(ah).ah(), 0x90) << int{ah};
  EXPECT_EQ(reached, 0);
}

TEST(PrinterService, CallsThisCopyDoesNotServePassUnchanged) {
  struct Case {
    const char* what;
    uint16_t dx;
    uint8_t ah;
    bool switched_off;
  };
  const std::vector<Case> cases = {
      {"print for another printer", 1, 0x00, false}, {"status for another printer", 2, 0x02, false},
      {"query for another printer", 1, 0x80, false}, {"print while switched off", 0, 0x00, true},
      {"status while switched off", 0, 0x02, true},  {"initialise while switched off", 0, 0x01, true},
      {"pause while switched off", 0, 0x81, true},   {"clear while switched off", 0, 0x85, true},
  };
  for (const Case& c : cases) {
    SplPc t;
    std::vector<pc::Regs> seen;
    t.hook(0x17, [&](pc::Machine&, pc::Regs& r, pc::FarPtr) {
      seen.push_back(r);
      r.ax = 0x5A5A;  // the previous handler's answer comes back as it is
    });
    t.run("");
    if (c.switched_off) t.call17(fn::kSwitchOff);
    // Whatever installing and switching off sent down the chain must not count as the call under
    // test.
    seen.clear();
    pc::Regs r;
    r.set_ah(c.ah);
    r.set_al('q');
    r.bx = 0x1111;
    r.cx = 0x2222;
    r.dx = c.dx;
    r.si = 0x3333;
    // int86 writes the answer into r, so the request is kept for comparison.
    pc::Regs sent = r;
    t.m.int86(0x17, r);
    ASSERT_EQ(seen.size(), 1u) << c.what;
    EXPECT_EQ(seen[0].ax, sent.ax) << c.what;
    EXPECT_EQ(seen[0].bx, sent.bx) << c.what;
    EXPECT_EQ(seen[0].cx, sent.cx) << c.what;
    EXPECT_EQ(seen[0].dx, sent.dx) << c.what;
    EXPECT_EQ(seen[0].si, sent.si) << c.what;
    EXPECT_EQ(r.ax, 0x5A5A) << c.what;
    EXPECT_EQ(t.copy().get(block::kInPos), 0) << c.what;
  }
}

TEST(PrinterService, OverwritingAMarkInvalidatesIt) {
  SplPc t;
  t.run(" 1");
  Spool s = t.copy();
  t.call17(fn::kNewDocument);  // a form feed at 0 begins the document
  t.pc.ticks(1);               // ... and once sent it is the page mark too
  ASSERT_EQ(t.pc.printer(0).output, "\f");
  EXPECT_EQ(s.get(block::kDocMark), 0);
  EXPECT_EQ(s.get(block::kPageMark), 0);
  t.pc.printer(0).per_tick = 0;
  // The form feed is already sent, so these leave the ring one short of full, with position 1023
  // the next to store.
  t.print(pattern(1022));  // positions 1 to 1022: the marks survive
  EXPECT_EQ(s.get(block::kDocMarkValid), 1);
  EXPECT_EQ(s.get(block::kPageMarkValid), 1);
  EXPECT_EQ(t.status(), 0x83) << "printing: the marks are not reported";
  t.call17(fn::kPause);
  // 8Eh less 82h is 0Ch, the two bits for the marks.
  EXPECT_EQ(t.status(), 0x8E) << "paused, both marks valid";
  // The ring is still not full with 1023 waiting, yet the marks go now: they end when their
  // position is next in line, before the form feed is really overwritten.
  t.print('z');  // position 1023: the next one to store is the marks' form feed
  EXPECT_EQ(s.get(block::kInPos), 0);
  EXPECT_EQ(s.get(block::kDocMarkValid), 0);
  EXPECT_EQ(s.get(block::kPageMarkValid), 0);
  EXPECT_EQ(t.status(), 0x82) << "paused, neither mark valid";
  // Bit 7 clear in AL is the refusal; with its mark gone a reprint has no place to start from.
  EXPECT_EQ(t.call17(fn::kReprintPage).al() & 0x80, 0);
  EXPECT_EQ(t.call17(fn::kReprintDocument).al() & 0x80, 0);
}

}  // namespace
}  // namespace spl::testing
