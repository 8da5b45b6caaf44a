// The installer: command lines, the title box, the help and status texts, installing copies
// for one printer or more, their status, removal, and resizing and resetting under DOS 1.
#include <cstdlib>
#include <vector>

#include "pc/machine/cp437.h"
#include "pc/dos/dos_memory.h"
#include "spl_fixture.h"

namespace spl::testing {
namespace {

using namespace pc::literals;

// The _dos suffix has to give each box character as one byte of code page 437, because run()
// returns the raw bytes printed. The box comes before the printer is checked, so a bad printer's
// refusal follows it, while the help and the refusals over size and memory stand alone.
const std::string kBox =
    "\r\n\n"
    "╔════════════════════════════════════╗\r\n"
    "║        Printer Spool Warden        ║\r\n"
    "║                                    ║\r\n"
    "║            Version  1.1            ║\r\n"
    "║                                    ║\r\n"
    "║       Desk suite release 1.0       ║\r\n"
    "║                                    ║\r\n"
    "║        For the PC and Linux        ║\r\n"
    "║                                    ║\r\n"
    "║  Enter  \"SPL ?\"  for explanation.  ║\r\n"
    "╚════════════════════════════════════╝\r\n"_dos;
const std::string kRemoved = "\nSPL removed from memory.\r\n";
const std::string kNotChanged = "\nBuffer size was not changed.\r\n";
const std::string kSomethingAfter = "\nSomething has been added to memory after SPL\r\n";
const std::string kBadPrinter = "\n\aInvalid printer port.\r\n";
const std::string kTooBig = "\n\aBuffer may be no larger than 62 KB.\r\n";
const std::string kNoMemory = "\n\aBuffer requested is too large for available memory\r\n";
const std::string kHelp =
    "Syntax:\r\n"
    "   SPL [ss] [P=pp]\r\n"
    "\n"
    "Where:\r\n"
    "   ss: size of buffer in KB (1 KB=1024 characters)\r\n"
    "       default: 16 KB\r\n"
    "       maximum: 62 KB\r\n"
    "   pp: which printer (pp = 1, 2, or 3)\r\n"
    "       Can install more than one copy of SPL, one for each\r\n"
    "       printer attached.\r\n"
    "\r\n"
    "The brackets indicate optional parameters.\r\n"
    "\r\n"
    "Examples:\r\n"
    " To install SPL with a 16 KB buffer enter:  SPL\r\n"
    " or, to install with a 20 KB buffer enter:  SPL 20\r\n"
    "\r\n"
    "To Clear the buffer, press:     Alt-LeftShift-X\r\n"
    "To begin a new document, press: Alt-LeftShift-B\r\n"
    "\r\n"
    "Complete Printer Spool Warden control is available with the SPLC command.\r\n";

// On a fresh 640 KB machine under DOS 3.30 the first program's prefix lies at 010Ch, after the
// arena's first control block, its environment block and its own control block.
constexpr uint16_t kFirstPsp = 0x10C;
// The prefix takes 10h paragraphs and 42h more lie between it and the data segment: 10Ch + 10h +
// 42h = 15Eh, which the anchor must hold for a first copy.
constexpr uint16_t kFirstData = kFirstPsp + 0x10 + 0x42;

TEST(Installer, CommandLines) {
  struct Case {
    const char* tail;
    std::string output;
    unsigned size_kb;  // of the copy installed; 0: none
    unsigned printer;
  };
  // A copy keeps (KB * 1024 + 1632) / 16 paragraphs from 10Ch up. With 20 KB it ends at 268 + 1382
  // = 1650, which leaves 39310 of the 40960 paragraphs in 640 KB, or 614 whole KB. In 16 bits
  // 65536 and 65538 would become 0 and 2, a removal and a valid printer, so numbers must not wrap
  // as they are read.
  const std::vector<Case> cases = {
      {"", kBox + status_text(16, 618, 1), 16, 1},
      {" 20", kBox + status_text(20, 614, 1), 20, 1},
      {" 8", kBox + status_text(8, 626, 1), 8, 1},
      {" 62", kBox + status_text(62, 572, 1), 62, 1},
      {" 20X", kBox + status_text(20, 614, 1), 20, 1},
      {" 63", kTooBig, 0, 0},
      {" 1000", kTooBig, 0, 0},
      {" 65536", kTooBig, 0, 0},  // not a size of 0
      {" 0", kBox + kRemoved, 0, 0},
      {" ?", kHelp, 0, 0},
      {" ?20 P=2", kHelp, 0, 0},
      {" 20 P=2", kBox + status_text(20, 614, 2), 20, 2},
      {" P=2 20", kBox + status_text(16, 618, 2), 16, 2},  // the size must come first
      {" 20 p3", kBox + status_text(20, 614, 3), 20, 3},
      {" 20 P", kBox + status_text(20, 614, 1), 20, 1},
      {" 20 P=", kBox + status_text(20, 614, 1), 20, 1},
      {" 8 P=3 P=2", kBox + status_text(8, 626, 2), 8, 2},  // the last one wins
      {" HELP", kBox + status_text(16, 618, 1), 16, 1},     // its P asks for printer 1
      {" P=4", kBox + kBadPrinter, 0, 0},
      {" P=0", kBox + kBadPrinter, 0, 0},
      {" P=65538", kBox + kBadPrinter, 0, 0},  // not printer 2
  };
  for (const Case& c : cases) {
    // Each case needs a fresh machine, since a copy left by one tail would turn the next run into
    // a status report.
    SplPc t;
    EXPECT_EQ(t.run(c.tail), c.output) << "SPL" << c.tail;
    if (c.size_kb == 0) {
      EXPECT_EQ(t.anchor(), 0) << "SPL" << c.tail;
      continue;
    }
    ASSERT_EQ(t.copies(), 1) << "SPL" << c.tail;
    EXPECT_EQ(t.copy().get(block::kBufferSize), c.size_kb * 1024) << "SPL" << c.tail;
    EXPECT_EQ(t.copy().get(block::kPrinterIndex), c.printer - 1) << "SPL" << c.tail;
  }
}

TEST(Installer, APrinterTheBiosDoesNotKnowIsRefused) {
  SplPc t;
  // The BIOS keeps one port word for each printer, so offset 2 is the second one's and zero there
  // means it has none. P=2 is in range by itself; the refusal depends on this table being looked
  // up.
  t.m.mem().write16(pc::bios_data(pc::bda::kPrinterPorts + 2), 0);
  EXPECT_EQ(t.run(" 20 P=2"), kBox + kBadPrinter);
  EXPECT_EQ(t.anchor(), 0);
}

TEST(Installer, TooLittleMemoryForTheBuffer) {
  pc::MachineConfig cfg;
  // The resident part of 62 KB is (63488 + 1632) / 16 = 4070 paragraphs, which would fit in 4212.
  // The refusal therefore shows that the installer needs more room than it leaves resident. With
  // 61 KB the resident part is 4006.
  cfg.memory_kb = 70;  // 4212 paragraphs for the program: 61 KB fit, 62 KB do not
  SplPc t(cfg);
  EXPECT_EQ(t.run(" 62"), kNoMemory);
  EXPECT_EQ(t.anchor(), 0);
  EXPECT_EQ(t.run(" 61").substr(0, kBox.size()), kBox);
  EXPECT_EQ(t.copies(), 1);
}

TEST(Installer, TitleBoxIsThirtyEightColumnsByElevenLines) {
  ASSERT_EQ(kBox.substr(0, 3), "\r\n\n");
  std::vector<std::string> lines;
  // The box has to end with CR LF: without it find would give npos, and npos + 2 wraps to 1, so
  // the loop would start over.
  for (std::size_t at = 3; at < kBox.size();) {
    std::size_t end = kBox.find("\r\n", at);
    lines.push_back(kBox.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines.front(), "\xC9" + std::string(36, '\xCD') + "\xBB");
  EXPECT_EQ(lines.back(), "\xC8" + std::string(36, '\xCD') + "\xBC");
  for (std::size_t i = 1; i < 10; ++i) {
    ASSERT_EQ(lines[i].size(), 38u) << i;
    EXPECT_EQ(lines[i].front(), '\xBA');
    EXPECT_EQ(lines[i].back(), '\xBA');
    std::string inner = lines[i].substr(1, 36);
    std::size_t first = inner.find_first_not_of(' '), last = inner.find_last_not_of(' ');
    if (i % 2 == 0) {
      EXPECT_EQ(first, std::string::npos) << "line " << i << " is blank";
    } else if (i != 9) {
      // first counts the blanks on the left and 35 - last those on the right. A text of odd length
      // cannot be centred exactly in 36 columns, so a difference of one is allowed.
      EXPECT_LE(std::abs(static_cast<int>(first) - static_cast<int>(35 - last)), 1) << "line " << i;
    }
  }
  EXPECT_EQ(lines[1].substr(1, 36), std::string(8, ' ') + "Printer Spool Warden" + std::string(8, ' '));
  EXPECT_EQ(lines[3].substr(1, 36), std::string(12, ' ') + "Version  1.1" + std::string(12, ' '));
  EXPECT_EQ(lines[9].substr(1, 36), "  Enter  \"SPL ?\"  for explanation.  ");
}

TEST(Installer, ANewCopyHooksItsVectorsAndStaysWithItsSize) {
  SplPc t;
  pc::Machine& m = t.m;
  pc::FarPtr timer = m.vector(0x08), keyboard = m.vector(0x09), printer = m.vector(0x17);
  t.run(" 20 P=2");
  ASSERT_EQ(t.anchor(), kFirstData);
  Spool s = t.copy();
  uint16_t code = s.code_seg();
  EXPECT_EQ(s.psp(), kFirstPsp);
  EXPECT_EQ(m.vector(0x17), (pc::FarPtr{code, code::kPrinterEntry}));
  EXPECT_EQ(m.vector(0x08), (pc::FarPtr{code, code::kTimerEntry}));
  EXPECT_EQ(m.vector(0x09), (pc::FarPtr{code, code::kKeyboardEntry}));
  EXPECT_EQ(s.saved_vector(code::kSavedTimer), timer);
  EXPECT_EQ(s.saved_vector(code::kSavedKeyboard), keyboard);
  EXPECT_EQ(s.saved_vector(code::kSavedPrinter), printer);
  EXPECT_TRUE(m.is_entry(m.vector(0x17)));

  EXPECT_EQ(s.get(block::kPortAddress), 0x278);
  EXPECT_EQ(s.get(block::kInstallFlags), 6);  // a size was given
  EXPECT_EQ(s.get(block::kDosMajor), 3);
  EXPECT_EQ(s.get(block::kPollsPerChar), 14);
  EXPECT_EQ(s.get(block::kNextCopy), 0);
  // With 1382 paragraphs for 20 KB the end is 10Ch + 566h = 672h, the first paragraph that is no
  // longer the copy's.
  uint16_t end = kFirstPsp + (20 * 1024 + 1632) / 16;
  EXPECT_EQ(s.get(block::kEndParagraph), end);
  std::string id(block::kIdentificationBytes, '\0');
  m.mem().copy_out(id.data(), s.at(block::kIdentification), id.size());
  EXPECT_EQ(id.substr(0, 42), "EXTSTD PRINTER SPOOL WARDEN  Version 1.1  ");
  EXPECT_EQ(id.back(), ' ');
  EXPECT_EQ(id.find('\0'), std::string::npos);

  // DOS keeps exactly the resident size: the next program's environment follows it.
  uint16_t next_env = 0;
  t.pc.run([&](pc::Machine& mm) {
    next_env = mm.mem().read16({mm.process().psp, 0x2C});
    return 0;
  });
  // The paragraph at 672h goes to the next block's control block, so the environment itself begins
  // at 673h.
  EXPECT_EQ(next_env, end + 1);
  // Word 2 of a program prefix is the segment just past the program's memory, so it has to shrink
  // along with the block.
  EXPECT_EQ(m.mem().read16({kFirstPsp, 0x02}), end);
}

TEST(Installer, FasterMachinesPollThePrinterLonger) {
  struct Case {
    uint8_t model;
    uint16_t polls;
  };
  for (Case c : {Case{0xFF, 14}, Case{0xFE, 14}, Case{0xFD, 14}, Case{0xFC, 33}, Case{0xFA, 33}}) {
    pc::MachineConfig cfg;
    cfg.model = c.model;
    SplPc t(cfg);
    t.run("");
    EXPECT_EQ(t.copy().get(block::kPollsPerChar), c.polls) << int{c.model};
  }
}

TEST(Installer, CopiesForTwoPrintersFormAChain) {
  SplPc t;
  t.run("");
  t.run(" 8 P=2");
  ASSERT_EQ(t.copies(), 2);
  Spool first = t.copy(0), second = t.copy(1);
  EXPECT_EQ(first.get(block::kNextCopy), second.data_seg());
  // copy(1) is found by following the link, so it is this index that shows the order: the anchor
  // still leads to the older copy and the new one hangs behind it. The vectors run the other way,
  // with the newest copy called first.
  EXPECT_EQ(second.get(block::kPrinterIndex), 1);
  // The second copy chains to the first one's handlers, which chain to the BIOS.
  EXPECT_EQ(second.saved_vector(code::kSavedPrinter), (pc::FarPtr{first.code_seg(), code::kPrinterEntry}));
  EXPECT_EQ(second.saved_vector(code::kSavedTimer), (pc::FarPtr{first.code_seg(), code::kTimerEntry}));
  t.print("one", 0);
  t.print("two", 1);
  EXPECT_EQ(t.waiting(0), 3);
  EXPECT_EQ(t.waiting(1), 3);
  // One tick serves both rings because the second copy's timer handler passes it on to the first.
  t.pc.ticks(1);
  EXPECT_EQ(t.pc.printer(0).output, "one");
  EXPECT_EQ(t.pc.printer(1).output, "two");
}

TEST(Installer, ASecondRunShowsTheStatusOfTheInstalledCopy) {
  // Under this DOS a size given to an installed copy is ignored. The status still says 20 KB and
  // 614 KB remaining, so the second figure is reckoned from the copy and not from the run that
  // asks.
  for (const char* tail : {" 30", "", " 30 P=1"}) {
    SplPc t;
    t.run(" 20");
    t.print("waiting");
    std::string out = t.run(tail);
    EXPECT_EQ(out, kBox + status_text(20, 614, 1) + kNotChanged) << "SPL" << tail;
    EXPECT_EQ(t.copies(), 1);
    EXPECT_EQ(t.copy().get(block::kBufferSize), 20 * 1024);
    EXPECT_EQ(t.waiting(), 7) << "the copy goes on untouched";
  }
}

TEST(Installer, RemovalPutsBackTheVectorsAndTheMemory) {
  SplPc t;
  pc::Machine& m = t.m;
  std::vector<pc::FarPtr> before;
  for (int v = 0; v < 256; ++v) before.push_back(m.vector(static_cast<uint8_t>(v)));
  uint16_t free_before = pc::arena_largest(m).value;
  t.run("");
  t.run(" 4 P=2");
  // The newer copy has to go first, as the older one cannot be removed while this one lies behind
  // it.
  EXPECT_EQ(t.run(" 0 P=2"), kBox + kRemoved);
  EXPECT_EQ(t.copies(), 1);
  EXPECT_EQ(t.copy().get(block::kNextCopy), 0);
  EXPECT_EQ(m.vector(0x17), (pc::FarPtr{t.copy().code_seg(), code::kPrinterEntry}));
  EXPECT_EQ(t.run(" 0"), kBox + kRemoved);
  EXPECT_EQ(t.anchor(), 0);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(m.vector(static_cast<uint8_t>(v)), before[v]) << "vector " << v;
  EXPECT_EQ(pc::arena_largest(m).value, free_before);
  // Printing goes straight to the printer again.
  t.print("x");
  // No tick is raised first, so a character still held in a ring would be missing here.
  EXPECT_EQ(t.pc.printer(0).output, "x");
}

TEST(Installer, RemovalIsRefusedWithSomethingLoadedAfterTheCopy) {
  struct Case {
    const char* what;
    bool spl_after;  // another copy; else another resident program
  };
  for (Case c : {Case{"a copy for printer 2", true}, Case{"another resident program", false}}) {
    SplPc t;
    t.run("");
    if (c.spl_after) {
      t.run(" P=2");
    } else {
      t.pc.run([](pc::Machine& m) {
        pc::Regs r;
        // Function 31h ends the program with exit code 0 and keeps DX = 40h paragraphs, 1 KB. This
        // program hooks no vector, so its memory behind the copy must be enough to refuse the
        // removal.
        r.ax = 0x3100;
        r.dx = 0x40;
        m.int86(0x21, r);
        return 0;
      });
    }
    pc::FarPtr printer_vector = t.m.vector(0x17);
    // The remaining memory is still 618 KB although more is resident now, because it counts from
    // the end of this copy.
    EXPECT_EQ(t.run(" 0"), kBox + kSomethingAfter + status_text(16, 618, 1) + kNotChanged) << c.what;
    EXPECT_EQ(t.copies(), c.spl_after ? 2 : 1) << c.what;
    // In the first case this vector belongs to the second copy, and putting back what the first
    // one saved would cut that copy off.
    EXPECT_EQ(t.m.vector(0x17), printer_vector) << c.what;
  }
}

TEST(Installer, RemovingAPrinterWithoutACopyChangesNothing) {
  SplPc t;
  t.run("");
  pc::FarPtr printer_vector = t.m.vector(0x17);
  EXPECT_EQ(t.run(" 0 P=2"), kBox + kRemoved);
  EXPECT_EQ(t.copies(), 1);
  EXPECT_EQ(t.m.vector(0x17), printer_vector);
}

// --- DOS 1: no arena; DOS's free start follows the copies ------------------------------------

uint16_t free_start(pc::Machine& m) { return m.mem().read16(pc::kDos1FreeStart); }

TEST(InstallerDos1, InstallsAtTheFreeStartAndMovesIt) {
  SplPc t(dos_version(1));
  EXPECT_EQ(t.run(""), kBox + status_text(16, 618, 1));
  Spool s = t.copy();
  // Without an environment or control blocks the prefix lies at the free start itself, 100h
  // instead of 10Ch.
  EXPECT_EQ(s.psp(), 0x100);
  // The DOS version function answers 0 under DOS 1, so the block holds 0 and not 1.
  EXPECT_EQ(s.get(block::kDosMajor), 0);
  EXPECT_EQ(free_start(t.m), 0x100 + 1126);
  EXPECT_EQ(s.get(block::kEndParagraph), free_start(t.m));
}

TEST(InstallerDos1, ASizeResizesAndNoSizeResetsTheLastCopy) {
  struct Case {
    const char* tail;
    unsigned size_kb;
    unsigned memory_kb;
  };
  for (Case c : {Case{" 30", 30, 604}, Case{" 4", 4, 630}, Case{"", 16, 618}}) {
    SplPc t(dos_version(1));
    t.run("");
    // With the printer taking nothing and the copy paused, the text is sure to be waiting when the
    // second run comes, so there is something for it to drop.
    t.pc.printer(0).per_tick = 0;
    t.print("held back");
    t.call17(fn::kPause);
    std::string out = t.run(c.tail);
    SCOPED_TRACE(std::string("SPL") + c.tail);
    EXPECT_EQ(out, kBox + status_text(c.size_kb, c.memory_kb, 1));
    Spool s = t.copy();
    EXPECT_EQ(s.get(block::kBufferSize), c.size_kb * 1024);
    // For 30 KB this is 256 + 2022 = 2278 and for 4 KB 256 + 358 = 614, so the free start must
    // move down as well as up from the first run's 1382.
    EXPECT_EQ(free_start(t.m), 0x100 + (c.size_kb * 1024 + 1632) / 16);
    EXPECT_EQ(s.get(block::kEndParagraph), free_start(t.m));
    // Everything that was waiting is gone, the copy runs again.
    EXPECT_EQ(t.status(), 0x80);
    EXPECT_EQ(t.waiting(), 0);
    EXPECT_EQ(s.get(block::kPauseState), 0);
    t.pc.printer(0).per_tick = -1;
    t.print("new");
    t.pc.ticks(1);
    EXPECT_EQ(t.pc.printer(0).output, "new");
  }
}

TEST(InstallerDos1, WithSomethingLoadedAfterTheCopyOnlyItsStatusIsShown) {
  for (const char* tail : {" 30", " 0"}) {
    SplPc t(dos_version(1));
    t.run("");
    t.pc.run([](pc::Machine& m) {
      pc::Regs r;
      // Interrupt 27h takes the offset of the first byte to give up, so 100h keeps just the
      // prefix, 16 paragraphs. That is enough to put the free start past the copy's end.
      r.dx = 0x100;
      m.int86(0x27, r);
      return 0;
    });
    uint16_t start = free_start(t.m);
    // Unlike under DOS 3, a refused removal does not say that something was added; it gets the
    // same text as a refused resize.
    EXPECT_EQ(t.run(tail), kBox + status_text(16, 618, 1) + kNotChanged) << tail;
    EXPECT_EQ(free_start(t.m), start);
    EXPECT_EQ(t.copy().get(block::kBufferSize), 16 * 1024);
  }
}

TEST(InstallerDos1, RemovalFreesTheCopyAndThisRun) {
  SplPc t(dos_version(1));
  pc::FarPtr printer = t.m.vector(0x17), timer = t.m.vector(0x08), keyboard = t.m.vector(0x09);
  t.run(" 8");
  EXPECT_EQ(t.run(" 0"), kBox + kRemoved);
  // The removing run is loaded behind the copy, at 256 + 614 = 870, so a free start of 100h shows
  // that both were let go.
  EXPECT_EQ(free_start(t.m), 0x100);
  EXPECT_EQ(t.anchor(), 0);
  EXPECT_EQ(t.m.vector(0x17), printer);
  EXPECT_EQ(t.m.vector(0x08), timer);
  EXPECT_EQ(t.m.vector(0x09), keyboard);
}

TEST(InstallerDos1, HelpAndErrorsEndThroughInterrupt20h) {
  SplPc t(dos_version(1));
  EXPECT_EQ(t.run(" ?"), kHelp);
  // run() also expects exit code 0, so a refused size is told by its text alone and not by the
  // exit code.
  EXPECT_EQ(t.run(" 99"), kTooBig);
  EXPECT_EQ(free_start(t.m), 0x100);
  EXPECT_EQ(t.anchor(), 0);
}

}  // namespace
}  // namespace spl::testing
