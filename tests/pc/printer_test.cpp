// The printers as the BIOS serves them (interrupt 17h) with the states a test gives them, the
// BIOS data area's printer table, the equipment service that answers the suite's query when no
// resident does, and the machine model byte.
#include <gtest/gtest.h>

#include <vector>

#include "pc/calls/bios_calls.h"
#include "pc/calls/extstd.h"
#include "pc/headless/headless_pc.h"

namespace pc {
namespace {

using headless::HeadlessPc;
using headless::VirtualPrinter;

TEST(Printer, StatusAndPrintFollowThePrinterState) {
  struct Case {
    const char* state;
    uint8_t status;
    uint8_t after_print;  // AH of function 00h
    bool taken;
  };
  const std::vector<Case> cases = {
      {"ready", VirtualPrinter::kReady, 0x90, true},
      {"busy", VirtualPrinter::kBusy, 0x11, false},
      {"out of paper", VirtualPrinter::kOutOfPaper, 0x39, false},
      {"I/O error", VirtualPrinter::kIoError, 0x19, false},
  };
  for (const Case& c : cases) {
    HeadlessPc pc;
    Machine& m = pc.machine();
    pc.printer(1).status = c.status;
    EXPECT_EQ(printer_status(m, 1), c.status) << c.state;
    EXPECT_EQ(printer_print(m, 1, 'A'), c.after_print) << c.state;
    EXPECT_EQ(pc.printer(1).output, c.taken ? "A" : "") << c.state;
    EXPECT_EQ(pc.printer(0).output, "") << c.state;
  }
}

TEST(Printer, APrinterWithoutAPortTimesOut) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  m.mem().write16(bios_data(bda::kPrinterPorts + 4), 0);
  for (uint16_t printer : {2, 3, 0xFFFF}) {
    EXPECT_EQ(printer_print(m, printer, 'x'), 0x01) << printer;
    EXPECT_EQ(printer_status(m, printer), 0x01) << printer;
  }
  EXPECT_EQ(pc.printer(2).output, "");
}

TEST(Printer, APrinterTakesItsCharactersPerTick) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  pc.printer(0).per_tick = 3;
  std::string sent = "abcdefgh";
  std::vector<uint8_t> answers;
  for (char c : sent.substr(0, 4)) answers.push_back(printer_print(m, 0, static_cast<uint8_t>(c)));
  EXPECT_EQ(answers, (std::vector<uint8_t>{0x90, 0x90, 0x10, 0x11}));
  EXPECT_EQ(pc.printer(0).output, "abc");
  EXPECT_EQ(printer_status(m, 0), 0x10);
  pc.ticks(1);
  EXPECT_EQ(printer_status(m, 0), 0x90);
  for (char c : sent.substr(3)) printer_print(m, 0, static_cast<uint8_t>(c));
  EXPECT_EQ(pc.printer(0).output, "abcdef");
  pc.printer(0).per_tick = 0;  // takes nothing
  pc.ticks(1);
  EXPECT_EQ(printer_print(m, 0, 'z'), 0x11);
}

TEST(Printer, BiosDataAreaHoldsThreePortsAndAFreeFourthSlot) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  EXPECT_EQ(m.mem().read16(bios_data(0x08)), 0x378);
  EXPECT_EQ(m.mem().read16(bios_data(0x0A)), 0x278);
  EXPECT_EQ(m.mem().read16(bios_data(0x0C)), 0x3BC);
  EXPECT_EQ(m.mem().read16(bios_data(0x0E)), 0);
  EXPECT_EQ(bios_equipment_word(m) >> 14, 3);  // three printers
}

TEST(Printer, TheSuitesQueryWithNoResidentLeavesCxAsItWas) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  Regs r;
  r.ax = kExtstdMarker;
  r.bx = kExtstdMarker;
  r.cx = extstd::kPresence;
  m.int86(0x11, r);
  EXPECT_EQ(r.cx, extstd::kPresence);
  EXPECT_EQ(r.ax, bios_equipment_word(m));
}

TEST(Printer, ModelByteComesFromTheMachine) {
  for (uint8_t model : {0xFF, 0xFE, 0xFC}) {
    MachineConfig cfg;
    cfg.model = model;
    HeadlessPc pc(cfg);
    EXPECT_EQ(pc.machine().mem().read8({0xF000, 0xFFFE}), model);
  }
}

TEST(Printer, AScriptedActionRunsWhileACallWaits) {
  // A call that spins until an interrupt handler changes something lets the script run, so a
  // test sees the call before it has returned.
  HeadlessPc pc;
  Machine& m = pc.machine();
  bool released = false, seen_waiting = false;
  pc.pause_ms(300);
  pc.action([&] {
    seen_waiting = !released;
    released = true;
  });
  uint64_t ticks = m.ticks_raised();
  while (!released) m.wait_for_interrupt();
  EXPECT_TRUE(seen_waiting);
  EXPECT_EQ(m.ticks_raised() - ticks, 5u);  // 300 ms of ticks passed meanwhile
}

}  // namespace
}  // namespace pc
