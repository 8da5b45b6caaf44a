// DOS's own critical-error handler, for a program that installs none: each fault named at the
// cursor with DOS's prompt, each answer (Abort, Retry, Ignore, Fail) doing what DOS does, keys
// that are no answer asked again, the wording of DOS 2, and a machine no key can come to.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/calls/dos_calls.h"
#include "pc/dos/dos.h"
#include "pc/headless/headless_pc.h"
#include "tests/support/test_folder.h"

namespace pc {
namespace {

using headless::HeadlessPc;
using headless::VirtualPrinter;
using test_support::TestFolder;

constexpr char kAsk[] = "Abort, Retry, Ignore, Fail?";

enum class Fault { paper_out, printer_fault, not_ready, write_protected, read_fault };

// A PC with drive A on a folder holding F.TXT, and one faulty thing the test sets and clears.
struct FaultyPc {
  explicit FaultyPc(const MachineConfig& config = {}) : pc(config) {
    a.put("F.TXT", "file");
    pc.map_drive('A', a.root());
  }
  void set(Fault f, bool on) {
    switch (f) {
      case Fault::paper_out: pc.printer(0).status = on ? VirtualPrinter::kOutOfPaper : VirtualPrinter::kReady; break;
      case Fault::printer_fault: pc.printer(0).status = on ? VirtualPrinter::kIoError : VirtualPrinter::kReady; break;
      case Fault::not_ready: pc.set_fault('A', on ? DriveFault::not_ready : DriveFault::none); break;
      case Fault::write_protected: pc.set_fault('A', on ? DriveFault::write_protected : DriveFault::none); break;
      case Fault::read_fault: pc.set_fault('A', on ? DriveFault::read_fault : DriveFault::none); break;
    }
  }
  // The DOS call that meets the fault: a handle write to PRN, an open, a write or a read of F.TXT.
  DosResult call(Fault f) {
    Machine& m = pc.machine();
    switch (f) {
      case Fault::paper_out:
      case Fault::printer_fault: {
        uint16_t prn = dos_open(m, "PRN", 1).value;
        return dos_write(m, prn, "x", 1);
      }
      case Fault::not_ready: return dos_open(m, "A:F.TXT", 0);
      case Fault::write_protected: return dos_write(m, file, "DATA", 4);
      case Fault::read_fault: {
        char b[4];
        return dos_read(m, file, b, 4);
      }
    }
    return {};
  }
  // The screen from its top, trailing blank rows left out.
  std::string shown() const {
    std::string s = pc.screen_text();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  TestFolder a;
  HeadlessPc pc;
  uint16_t file = 0;
};

// What DOS shows for one error answered with `key`: a new line, the error, the prompt, the key.
std::string prompt(const std::string& error, char key, const char* ask = kAsk) {
  return "\n" + error + "\n" + ask + key + "\n";
}

std::string without_last_newline(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

TEST(DosCriticalPrompt, EachFaultWithEachAnswer) {
  struct Fixture {
    Fault fault;
    const char* error;
    uint16_t failed;   // the error code of the call that failed
    bool may_ignore;   // ignore is allowed (data moved), else DOS takes it as fail
    uint16_t ignored;  // what an ignored call reports moved
    uint16_t done;     // what the call answers once it has gone through: bytes moved, or the handle
  } faults[] = {
      {Fault::paper_out, "Printer out of paper error writing device PRN", 28, true, 1, 1},
      {Fault::printer_fault, "Write fault error writing device PRN", 29, true, 1, 1},
      {Fault::not_ready, "Not ready error reading drive A", 21, false, 0, 6},
      {Fault::write_protected, "Write protect error writing drive A", 19, true, 0, 4},
      {Fault::read_fault, "Read fault error reading drive A", 30, true, 0, 4},
  };
  for (const Fixture& f : faults) {
    for (char answer : {'a', 'R', 'i', 'F'}) {
      SCOPED_TRACE(std::string(f.error) + ", answered " + answer);
      FaultyPc t;
      t.file = dos_open(t.pc.machine(), "A:F.TXT", 2).value;
      t.set(f.fault, true);
      std::string expected;
      if (answer == 'R') {
        // Twice refused, then the fault is cleared before the third answer.
        t.pc.type("R");
        t.pc.type("r");
        t.pc.action([&] { t.set(f.fault, false); });
        t.pc.type("R");
        expected = prompt(f.error, 'R') + prompt(f.error, 'r') + prompt(f.error, 'R');
      } else {
        t.pc.type(std::string(1, answer));
        expected = prompt(f.error, answer);
      }
      std::optional<DosResult> result;
      int code = t.pc.run([&](Machine&) {
        result = t.call(f.fault);
        return 7;
      });
      EXPECT_EQ(t.shown(), without_last_newline(expected));
      EXPECT_EQ(t.pc.script_left(), 0u);
      if (answer == 'a') {
        EXPECT_EQ(code, 0) << "ended by DOS";
        EXPECT_FALSE(result) << "the program did not go on";
        continue;
      }
      EXPECT_EQ(code, 7);
      ASSERT_TRUE(result);
      const bool fails = answer == 'F' || (answer == 'i' && !f.may_ignore);
      EXPECT_EQ(result->ok, !fails);
      EXPECT_EQ(result->value, fails ? f.failed : answer == 'i' ? f.ignored : f.done);
      // What reached the printer or the disk: once after a retry, never otherwise.
      if (f.fault == Fault::paper_out || f.fault == Fault::printer_fault) {
        EXPECT_EQ(t.pc.printer(0).output, answer == 'R' ? "x" : "");
      }
      if (f.fault == Fault::write_protected) {
        EXPECT_EQ(t.a.get("F.TXT"), answer == 'R' ? "DATA" : "file");
      }
    }
  }
}

TEST(DosCriticalPrompt, KeysThatAreNoAnswerAreAskedAgain) {
  FaultyPc t;
  t.set(Fault::not_ready, true);
  t.pc.keys({keys::from_char('x'), keys::function_key(1), keys::kEnter, keys::from_char('f')});
  DosResult r = dos_open(t.pc.machine(), "A:F.TXT", 0);
  EXPECT_EQ(r.value, 21);
  EXPECT_EQ(t.shown(), std::string("\nNot ready error reading drive A\n") + kAsk + "x\n" + kAsk + "\n" + kAsk + "\n" + kAsk +
                           "f");
}

TEST(DosCriticalPrompt, DosTwoAsksWithoutFailAndNamesAsItDid) {
  MachineConfig dos2;
  dos2.dos_major = 2;
  dos2.dos_minor = 0;
  FaultyPc t(dos2);
  t.set(Fault::paper_out, true);
  t.pc.type("fI");
  dos_print_char(t.pc.machine(), 'x');
  EXPECT_EQ(t.shown(), "\nNo paper error writing device PRN\nAbort, Retry, Ignore?f\nAbort, Retry, Ignore?I");
  EXPECT_EQ(t.pc.printer(0).output, "");
}

// The prompt goes to the display at the cursor, whatever standard output is.
TEST(DosCriticalPrompt, ShownOnTheDisplayWhenOutputIsRedirected) {
  FaultyPc t;
  t.pc.redirect(1);
  Regs at;
  at.ax = 0x0200;
  at.dx = 0x0A05;  // row 10, column 5
  t.pc.machine().int86(0x10, at);
  t.set(Fault::write_protected, true);
  t.pc.type("f");
  EXPECT_EQ(dos_create(t.pc.machine(), "A:NEW.TXT").value, 19);
  EXPECT_EQ(t.pc.row_text(11).substr(0, 35), "Write protect error writing drive A");
  EXPECT_EQ(t.pc.row_text(12).substr(0, 28), std::string(kAsk) + "f");
  EXPECT_EQ(t.pc.stream(1), "");
}

TEST(DosCriticalPrompt, AbortEndsTheProgramAsEndedByACriticalError) {
  FaultyPc t;
  t.set(Fault::not_ready, true);
  t.pc.type("A");
  try {
    dos_open(t.pc.machine(), "A:F.TXT", 0);
    ADD_FAILURE() << "the call returned";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.type, ExitType::critical);
  }
}

// Where no key can come (the resident host's machine, a program whose standard input has ended),
// DOS's handler fails the call at once, without a word.
struct NoKeyboardPc : HeadlessPc {
  bool keys_may_come() override { return false; }
};

TEST(DosCriticalPrompt, WhereNoKeyCanComeTheCallFailsWithoutAWord) {
  TestFolder a;
  a.put("F.TXT", "file");
  NoKeyboardPc pc;
  pc.map_drive('A', a.root());
  pc.set_fault('A', DriveFault::write_protected);
  EXPECT_EQ(dos_create(pc.machine(), "A:F.TXT").value, 19);
  pc.printer(0).status = VirtualPrinter::kOutOfPaper;
  dos_print_char(pc.machine(), 'x');
  EXPECT_EQ(pc.screen_text(), std::string(24, '\n'));
  EXPECT_EQ(a.get("F.TXT"), "file");
}

}  // namespace
}  // namespace pc
