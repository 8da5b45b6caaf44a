// DOS console functions: "$" texts, input with and without Ctrl-C checking, direct console, key
// check, printer output, and the standard streams when redirected.
#include <gtest/gtest.h>

#include "pc/calls/bios_calls.h"
#include "pc/machine/cp437.h"
#include "pc/dos/dos.h"
#include "pc/calls/dos_calls.h"
#include "pc/headless/headless_pc.h"

namespace pc {
namespace {

using headless::HeadlessPc;
using namespace pc::literals;

TEST(DosConsole, DollarTextGoesToTheCursorAndScrolls) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  dos_print_string(m, "\r\n.CON file not found or not specified.\r\n$ignored");
  EXPECT_EQ(pc.row_text(1).substr(0, 37), ".CON file not found or not specified.");
  EXPECT_EQ(pc.cursor().row, 2);
  EXPECT_EQ(pc.cursor().column, 0);
  dos_print_string(m, "a\tb$");
  EXPECT_EQ(pc.text(2, 0, 10), "a       b ");
}

TEST(DosConsole, RedirectedOutputIsCapturedNotDrawn) {
  HeadlessPc pc;
  pc.redirect(1);
  dos_print_string(pc.machine(), "Größe\r\n$"_dos);
  EXPECT_EQ(pc.stream(1), std::string("Gr\x94\xe1" "e\r\n"));
  EXPECT_EQ(pc.row_text(0).substr(0, 5), "     ");
}

TEST(DosConsole, ExtendedKeysComeAsZeroThenScan) {
  HeadlessPc pc;
  pc.keys({keys::function_key(1), keys::from_char('x')});
  Machine& m = pc.machine();
  EXPECT_EQ(dos_read_key_raw(m), 0);
  EXPECT_EQ(dos_read_key_raw(m), 0x3B);
  EXPECT_EQ(dos_read_key(m), 'x');
}

TEST(DosConsole, CtrlCEndsTheProgramOnCheckedInputOnly) {
  HeadlessPc pc;
  pc.keys({keys::kCtrlC, keys::kCtrlC});
  int code = pc.run([](Machine& m) {
    EXPECT_EQ(dos_read_key_raw(m), 0x03);  // 07h hands it over
    dos_read_key(m);                        // 08h: DOS raises 23h, which ends the program
    ADD_FAILURE() << "the program went on after Ctrl-C";
    return 5;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pc.row_text(0).substr(0, 2), "^C");
}

TEST(DosConsole, CtrlBreakGoesThroughInterrupt1BhAndEndsACheckedRead) {
  HeadlessPc pc;
  pc.keys({keys::from_char('a'), keys::kCtrlBreak});
  int bios_break_calls = 0;
  int code = pc.run([&](Machine& m) {
    FarPtr dos_handler = dos_get_vector(m, 0x1B);
    dos_set_vector(m, 0x1B, m.install_entry(m.near_alloc(8), [&, dos_handler](Machine& mm, Regs& r, FarPtr) {
      ++bios_break_calls;
      mm.call_far(dos_handler, r);
    }));
    EXPECT_EQ(dos_read_key(m), 'a');
    dos_read_key(m);
    ADD_FAILURE() << "the program went on after Ctrl-Break";
    return 5;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(bios_break_calls, 1);
}

TEST(DosConsole, ABreakHandlerThatReturnsLetsTheReadGoOn) {
  HeadlessPc pc;
  pc.keys({keys::kCtrlC, keys::from_char('k')});
  int code = pc.run([](Machine& m) {
    dos_set_vector(m, 0x23, m.install_entry(m.near_alloc(8), [](Machine&, Regs&, FarPtr) {}));
    return dos_read_key(m);
  });
  EXPECT_EQ(code, 'k');
}

TEST(DosConsole, ANullKeyWordReadsAsTwoZerosNotAsABreak) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  pc.key(keys::from_char('q'));
  kbd_store(m, 0x0000);
  EXPECT_EQ(dos_read_key(m), 0);
  EXPECT_EQ(dos_read_key(m), 0);
  EXPECT_EQ(dos_read_key(m), 'q');
}

TEST(DosConsole, DirectInputAndKeyCheckDoNotWait) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  uint8_t ch = 0;
  EXPECT_FALSE(dos_key_waiting(m));
  EXPECT_FALSE(dos_direct_input(m, &ch));
  pc.key_now(keys::from_char('z'));
  EXPECT_TRUE(dos_key_waiting(m));
  EXPECT_TRUE(dos_direct_input(m, &ch));
  EXPECT_EQ(ch, 'z');
}

TEST(DosConsole, PrinterOutputAndItsCriticalError) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  for (char c : std::string("hi\f")) dos_print_char(m, static_cast<uint8_t>(c));
  EXPECT_EQ(pc.printer(0).output, "hi\f");

  pc.printer(0).status = 0x30;  // out of paper
  int calls = 0;
  uint16_t code = 0;
  dos_set_vector(m, 0x24, m.install_entry(m.near_alloc(8), [&](Machine&, Regs& r, FarPtr) {
    ++calls;
    code = r.di;
    EXPECT_TRUE(r.ah() & 0x80);  // a character device
    r.set_al(static_cast<uint8_t>(calls == 1 ? CriticalAction::retry : CriticalAction::fail));
  }));
  dos_print_char(m, 'x');
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(code, 0x09);
  EXPECT_EQ(pc.printer(0).output, "hi\f");
}

TEST(DosConsole, TimeFollowsTheClockAndPollingItAdvancesTime) {
  MachineConfig cfg;
  cfg.start_ticks = 18 * 3600 * 13;  // about 13:00
  HeadlessPc pc(cfg);
  Machine& m = pc.machine();
  DosTime t0 = dos_get_time(m);
  EXPECT_EQ(t0.hour, 12);  // 18 ticks are a little more than a second
  // A program waiting two seconds by reading the time ends.
  auto seconds = [](DosTime t) { return t.hour * 3600 + t.minute * 60 + t.second; };
  int start = seconds(t0);
  int reads = 0;
  while (seconds(dos_get_time(m)) < start + 2) ++reads;
  EXPECT_GE(pc.now_us(), 1000000u);
  EXPECT_LT(reads, 200);
}

TEST(DosConsole, VersionIsASetting) {
  for (uint8_t major : {1, 2, 3}) {
    MachineConfig cfg;
    cfg.dos_major = major;
    cfg.dos_minor = major == 3 ? 30 : 0;
    HeadlessPc pc(cfg);
    DosVersion v = dos_version(pc.machine());
    EXPECT_EQ(v.major, major);
  }
}

}  // namespace
}  // namespace pc
