// The extended functions of the printer service in every state of the buffer: which are
// carried out, which are refused and which pass to the previous handler, the status byte and
// count they answer with, and what each does.
#include <map>
#include <vector>

#include "spl_fixture.h"

namespace spl::testing {
namespace {

enum class State { untouched, printed, printing, paused, error_wait, full, off, off_waiting, feeding };

const char* name(State s) {
  switch (s) {
    case State::untouched: return "idle, nothing stored";
    case State::printed: return "idle, all printed";
    case State::printing: return "printing";
    case State::paused: return "paused";
    case State::error_wait: return "waiting after an error";
    case State::full: return "full";
    case State::off: return "switched off";
    case State::off_waiting: return "switched off with characters waiting";
    case State::feeding: return "feeding";
  }
  return "";
}

// A copy with a 1 KB ring for printer 1 in the given state, with a hook in front of the BIOS
// that counts the calls reaching it. In the feeding state `call` runs while the feeder prints.
struct Prepared {
  explicit Prepared(State state) {
    pc::FarPtr bios = t.m.vector(0x17);
    t.hook(0x17, [this, bios](pc::Machine& m, pc::Regs& r, pc::FarPtr) {
      if (r.ah() >= 0x80) ++passed;  // only extended calls count: the feeder polls as well
      m.call_far(bios, r);
    });
    t.run(" 1");
    auto& printer = t.pc.printer(0);
    switch (state) {
      case State::untouched: break;
      case State::printed:
        t.print("abc");
        t.pc.ticks(1);
        break;
      case State::printing:
      case State::paused:
      case State::off_waiting:
        printer.per_tick = 0;
        t.print("abc");
        if (state == State::paused) t.call17(fn::kPause);
        if (state == State::off_waiting) t.call17(fn::kSwitchOff);
        break;
      case State::error_wait:
        printer.status = pc::headless::VirtualPrinter::kIoError;
        t.print("abc");
        t.pc.ticks(1);
        break;
      case State::full:
        printer.per_tick = 0;
        t.print(std::string(1024, 'f'));
        break;
      case State::off: t.call17(fn::kSwitchOff); break;
      case State::feeding: t.print("abc"); break;
    }
    passed = 0;
    feeding = state == State::feeding;
  }

  // Calls the function (during a feeding pass in that state) and returns its registers.
  pc::Regs call(uint8_t function) {
    if (!feeding) return t.call17(function);
    pc::Regs r;
    bool called = false;
    t.pc.printer(0).on_accept = [&](uint8_t) {
      if (called) return;
      called = true;
      r = t.call17(function);
    };
    t.pc.ticks(1);
    EXPECT_TRUE(called);
    return r;
  }

  SplPc t;
  int passed = 0;
  bool feeding = false;
};

TEST(ExtendedFunctions, StatusByteAndCountInEachState) {
  struct Case {
    State state;
    uint8_t al;
    uint16_t bx;
  };
  const std::vector<Case> cases = {
      {State::untouched, 0x80, 0},  {State::printed, 0x8D, 0},
      {State::printing, 0x83, 3},   {State::paused, 0x8E, 3},
      {State::error_wait, 0x8E, 3}, {State::full, 0x83, 1024},
      {State::off, 0x90, 0},        {State::off_waiting, 0x9E, 3},
      {State::feeding, 0x83, 3},  // out_pos moves at the end of a pass
  };
  for (const Case& c : cases) {
    Prepared p(c.state);
    pc::Regs r = p.call(fn::kQuery);
    EXPECT_EQ(r.ah(), 0) << name(c.state);
    EXPECT_EQ(r.al(), c.al) << name(c.state);
    EXPECT_EQ(r.bx, c.bx) << name(c.state);
    EXPECT_EQ(p.passed, 0) << name(c.state);
  }
}

TEST(ExtendedFunctions, WhichFunctionsAreCarriedOutInWhichState) {
  // Per function, the states in which it is carried out (bit 7) and in which it is passed to
  // the previous handler; in the others it is refused.
  struct Case {
    uint8_t function;
    std::vector<State> done;
    std::vector<State> passed;
  };
  using S = State;
  const std::vector<S> on_idle_or_not = {S::untouched, S::printed, S::printing, S::paused, S::error_wait, S::full};
  const std::vector<S> off = {S::off, S::off_waiting};
  const std::vector<Case> cases = {
      {fn::kQuery,
       {S::untouched, S::printed, S::printing, S::paused, S::error_wait, S::full, S::off, S::off_waiting, S::feeding},
       {}},
      {fn::kPause, on_idle_or_not, off},
      {fn::kResume, {S::untouched, S::printed, S::paused, S::error_wait}, off},
      {fn::kReprintPage, {S::printed, S::paused, S::error_wait}, off},
      {fn::kReprintDocument, {S::printed, S::paused, S::error_wait}, off},
      {fn::kClear, on_idle_or_not, off},
      {fn::kNewDocument, {S::untouched, S::printed, S::printing, S::paused, S::error_wait}, off},
      {fn::kSwitchOff, on_idle_or_not, off},
      {fn::kSwitchOn,
       {S::untouched, S::printed, S::printing, S::paused, S::error_wait, S::full, S::off, S::off_waiting},
       {}},
      {fn::kBufferAddress, {S::printed, S::paused, S::error_wait}, off},
      {0x89, {}, off},
      {0xFF, {}, off},
  };
  const std::vector<S> all = {S::untouched, S::printed, S::printing,    S::paused, S::error_wait,
                              S::full,      S::off,     S::off_waiting, S::feeding};
  auto has = [](const std::vector<S>& v, S s) { return std::find(v.begin(), v.end(), s) != v.end(); };
  for (const Case& c : cases) {
    for (S state : all) {
      Prepared p(state);
      pc::Regs r = p.call(c.function);
      bool passed = has(c.passed, state);
      SCOPED_TRACE(::testing::Message() << std::hex << "function " << int{c.function} << ", " << name(state));
      EXPECT_EQ(p.passed, passed ? 1 : 0);
      if (passed) {
        EXPECT_EQ(r.ah(), c.function) << "the BIOS leaves it as it was";
      } else {
        EXPECT_EQ(r.ah(), 0);
        EXPECT_EQ((r.al() & 0x80) != 0, has(c.done, state));
      }
    }
  }
}

TEST(ExtendedFunctions, PauseAndResume) {
  Prepared p(State::printing);
  EXPECT_EQ(p.call(fn::kPause).al(), 0x8E);
  p.t.pc.printer(0).per_tick = -1;
  p.t.pc.ticks(3);
  EXPECT_EQ(p.t.pc.printer(0).output, "");
  EXPECT_EQ(p.call(fn::kResume).al(), 0x83);
  p.t.pc.ticks(1);
  EXPECT_EQ(p.t.pc.printer(0).output, "abc");
  // Pause with nothing waiting is carried out and changes nothing.
  EXPECT_EQ(p.call(fn::kPause).al(), 0x8D);
  EXPECT_EQ(p.t.copy().get(block::kPauseState), 0);
}

TEST(ExtendedFunctions, ReprintPageStartsAgainAtTheLastFormFeedSent) {
  Prepared p(State::untouched);
  p.t.print("page one\fpage two\fpage three");
  p.t.pc.ticks(1);
  ASSERT_EQ(p.t.pc.printer(0).output, "page one\fpage two\fpage three");
  EXPECT_EQ(p.call(fn::kReprintPage).al(), 0x83);
  p.t.pc.ticks(1);
  EXPECT_EQ(p.t.pc.printer(0).output, "page one\fpage two\fpage three\fpage three");
}

TEST(ExtendedFunctions, ReprintDocumentStartsAgainAtItsFormFeed) {
  Prepared p(State::untouched);
  p.t.print("old");
  p.call(fn::kNewDocument);
  p.t.print("new\fdoc");
  p.t.pc.ticks(1);
  EXPECT_EQ(p.call(fn::kReprintDocument).al(), 0x83);
  p.t.pc.ticks(1);
  EXPECT_EQ(p.t.pc.printer(0).output, "old\fnew\fdoc\fnew\fdoc");
}

TEST(ExtendedFunctions, NothingStoredSinceAClearHasNothingToReprint) {
  // A mark that a clear put at the input position would have the feeder go round the whole
  // ring of old text; a form feed there begins a page that fills the ring, which may be printed.
  for (uint8_t function : {fn::kReprintPage, fn::kReprintDocument}) {
    Prepared p(State::printed);
    p.call(fn::kClear);
    EXPECT_EQ(p.call(function).al(), 0x00) << std::hex << int{function};
    p.t.pc.ticks(1);
    EXPECT_EQ(p.t.pc.printer(0).output, "abc") << std::hex << int{function};
  }
  Prepared p(State::untouched);
  std::string page = "\f" + std::string(1023, 'p');
  p.t.pc.printer(0).per_tick = 0;
  p.t.print(page);
  p.t.pc.printer(0).per_tick = -1;
  p.t.pc.ticks(1);
  EXPECT_EQ(p.call(fn::kReprintPage).al(), 0x83);
  p.t.pc.ticks(1);
  EXPECT_EQ(p.t.pc.printer(0).output, page + page);
}

TEST(ExtendedFunctions, ClearEmptiesTheRingAtOnce) {
  Prepared p(State::printing);
  EXPECT_EQ(p.call(fn::kClear).al(), 0x80);
  pc::Regs q = p.call(fn::kQuery);
  EXPECT_EQ(q.al(), 0x80);
  EXPECT_EQ(q.bx, 0);
  p.t.pc.printer(0).per_tick = -1;
  p.t.pc.ticks(1);
  EXPECT_EQ(p.t.pc.printer(0).output, "");
}

TEST(ExtendedFunctions, NewDocumentStoresAFormFeedAndMayFillTheRing) {
  Prepared p(State::untouched);
  p.t.pc.printer(0).per_tick = 0;
  p.t.print(std::string(1022, 'x'));
  Spool s = p.t.copy();
  EXPECT_EQ(p.call(fn::kNewDocument).al(), 0x83);
  EXPECT_EQ(s.ring(1022), '\f');
  EXPECT_EQ(s.get(block::kDocMark), 1022);
  EXPECT_EQ(s.get(block::kSpoolState), 1);
  EXPECT_EQ(p.call(fn::kNewDocument).al(), 0x83);
  EXPECT_EQ(s.get(block::kInPos), 0);
  EXPECT_EQ(s.get(block::kSpoolState), 2) << "the second form feed filled the ring";
  EXPECT_EQ(p.call(fn::kNewDocument).al(), 0x03) << "refused when full";
}

TEST(ExtendedFunctions, SwitchedOffThePrinterServicePassesEverything) {
  Prepared p(State::printing);
  EXPECT_EQ(p.call(fn::kSwitchOff).al(), 0x9E);
  p.t.pc.printer(0).per_tick = -1;
  p.t.print("direct");
  EXPECT_EQ(p.t.pc.printer(0).output, "direct");
  p.t.pc.ticks(2);
  EXPECT_EQ(p.t.pc.printer(0).output, "direct") << "the waiting text stays";
  EXPECT_EQ(p.call(fn::kSwitchOn).al(), 0x8E) << "back on, still paused";
  p.t.pc.ticks(2);
  EXPECT_EQ(p.t.pc.printer(0).output, "direct");
  p.call(fn::kResume);
  p.t.pc.ticks(1);
  EXPECT_EQ(p.t.pc.printer(0).output, "directabc");
}

TEST(ExtendedFunctions, BufferAddressNamesTheRingAndTheDocument) {
  Prepared p(State::paused);
  Spool s = p.t.copy();
  pc::Regs r = p.call(fn::kBufferAddress);
  EXPECT_EQ(r.ax, 0x008D);
  EXPECT_EQ(r.ds, s.data_seg());
  EXPECT_EQ(r.dx, 0x135);
  EXPECT_EQ(r.cx, 0x135 + 1024);
  EXPECT_EQ(r.bx, 0x135 + 3);
  EXPECT_EQ(r.si, 0x135);
  s.set(block::kPageMarkValid, 0);
  EXPECT_EQ(p.call(fn::kBufferAddress).ax, 0x0085);
}

}  // namespace
}  // namespace spl::testing
