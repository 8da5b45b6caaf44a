// Printers that are slow, stuck or failing, end to end: a program printing alone reports what
// failed after it ends; the resident host with a print buffer answers splc, spl and new
// programs at once whatever its printer does; a print call waiting for room never holds the
// host, nor a print buffer that is to be removed; one printer's fault never holds another;
// each printout of splc is one job; and splc shows, lists and cancels printouts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/support/resident_host_fixture.h"
#include "tests/e2e/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using desk::e2e::eventually;
using desk::e2e::read_file;
using desk::e2e::shell_quote;
using namespace std::chrono_literals;

const std::string kSpl = "timeout 10 " + shell_quote(DESK_SPL);
const std::string kSplc = "timeout 10 " + shell_quote(DESK_SPLC);
const std::string kPrintProbe = "timeout 20 " + shell_quote(DESK_PRINT_PROBE);

class PrinterFaults : public desk::e2e::ResidentHostTest {
 protected:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
};

// Without a resident host: what failed is said on standard error when the program has ended.
// DOS asks what to do at the character that fails; the program, without a terminal, reads the
// answer (abort) from its standard input.
TEST_F(PrinterFaults, AProgramAloneReportsItsPrintersFailuresWhenItEnds) {
  struct Case {
    std::string lpt1;
    std::string says;
  } cases[] = {
      {"'|cat >/dev/null; echo \"lp: The printer or class does not exist.\" >&2; exit 1'",
       "print_probe: LPT1 (|cat >/dev/null; echo \"lp: The printer or class does not exist.\" >&2; exit 1): printout 1: " "the command exit status 1: lp: The printer or class does not exist.\n"},
      {"/dev/full", "print_probe: LPT1 (/dev/full): cannot write /dev/full: No space left on device\n"},
      {shell_quote(dir_ + "/missing/out.prn"),
       "print_probe: LPT1 (" + dir_ + "/missing/out.prn): the folder " + dir_ + "/missing does not exist\n"},
      {"/dev/desk-no-such-printer",
       "print_probe: LPT1 (/dev/desk-no-such-printer): cannot open /dev/desk-no-such-printer: No such file or "
       "directory\n"},
      {shell_quote("pdf:" + dir_ + "/missing"),
       "print_probe: LPT1 (pdf:" + dir_ + "/missing): the folder " + dir_ + "/missing: No such file or directory\n"},
      // It reads 5 of the 15 characters: the other 10, exactly, were not printed.
      {shell_quote("|dd bs=1 count=5 of=/dev/null 2>/dev/null; sleep 1"),
       "print_probe: LPT1 (|dd bs=1 count=5 of=/dev/null 2>/dev/null; sleep 1): 10 characters were not printed (the "
       "command ended before it had read the whole printout (exit status 0))\n"},
  };
  for (const Case& c : cases) {
    desk::e2e::CommandResult r = sh("echo a | DESK_LPT1=" + c.lpt1 + " setsid -w " + kPrintProbe + " Hello printer");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // With its input at its end nobody can answer: each call fails at once and the program goes on.
  desk::e2e::CommandResult alone = sh("DESK_LPT1=/dev/full setsid -w " + kPrintProbe + " Hello printer </dev/null");
  EXPECT_EQ(alone.code, 0) << alone.out;
  EXPECT_EQ(alone.out.rfind("sent 15\n", 0), 0u) << alone.out;
  desk::e2e::CommandResult ok = sh("DESK_LPT1=" + shell_quote("|cat > " + path("printed.txt")) + " " + kPrintProbe +
                                   " fine");
  EXPECT_EQ(ok.out, "sent 6\n") << "nothing to report";
  EXPECT_EQ(read_file(path("printed.txt")), "fine\r\n");
}

// A command that reads nothing: the host keeps answering, and the buffer can be removed.
TEST_F(PrinterFaults, AStuckCommandHoldsNobody) {
  ASSERT_EQ(sh("DESK_LPT1='|sleep 8' " + kSpl + " 30").code, 0);
  ASSERT_NE(host_pid(), 0);
  write("big.txt", std::string(200'000, 'x'));
  sh("(" + kSplc + " print " + shell_quote(path("big.txt")) + " &)");
  desk::e2e::CommandResult r;
  EXPECT_TRUE(eventually([&] {
    r = sh(kSplc + " status P=1");
    return r.out.find("printer |sleep 8: busy") != std::string::npos &&
           r.out.find("LPT1: printing, 30720 characters waiting") != std::string::npos;
  })) << r.out;
  EXPECT_EQ(r.code, 0) << r.out;
  r = sh(kSplc + " jobs");
  EXPECT_NE(r.out.find("  job 1: printing, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  in the print buffer: 30720 characters\n"), std::string::npos) << r.out;
  r = sh(kSpl + " ?");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Syntax:"), std::string::npos) << r.out;
  r = sh(kSpl + " 0");
  EXPECT_EQ(r.code, 0) << "spl 0 returns";
  EXPECT_NE(r.out.find("SPL removed from memory."), std::string::npos) << r.out;
}

// A printout behind one that a paused buffer holds is a job on disk: splc print returns at once,
// spl runs, and the copy can be removed: what it held of the first printout goes to the printer
// itself, then the second, both whole.
TEST_F(PrinterFaults, APrintoutBehindAPausedBufferWaitsOnDiskAndHoldsNobody) {
  fs::create_directory(path("lpt"));
  std::string lpt1 = path("lpt/lpt1.txt");
  ASSERT_EQ(sh("DESK_LPT1=" + shell_quote(lpt1) + " " + kSpl + " 1").code, 0);
  ASSERT_NE(host_pid(), 0);
  fs::remove_all(path("lpt"));  // the printer fails: the ring keeps what comes
  write("a.txt", "first ");
  ASSERT_EQ(sh(kSplc + " print " + shell_quote(path("a.txt"))).code, 0);
  ASSERT_TRUE(eventually([&] { return sh(kSplc).out.find("paused, 6 characters waiting") != std::string::npos; }))
      << sh(kSplc).out;
  ASSERT_EQ(sh(kSplc + " pause").code, 0);
  fs::create_directory(path("lpt"));
  write("big.txt", std::string(5000, 'b'));
  desk::e2e::CommandResult r = sh(kSplc + " print " + shell_quote(path("big.txt")));
  EXPECT_EQ(r.code, 0) << r.out;
  r = sh(kSpl + " ?");
  EXPECT_NE(r.out.find("Syntax:"), std::string::npos) << r.out;
  r = sh(kSplc + " jobs");
  EXPECT_NE(r.out.find("  job 1: printing, 6 of 6 characters sent, for "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  job 2: waiting, 5000 characters, for "), std::string::npos) << r.out;
  int pid = host_pid();
  r = sh(kSpl + " 0");
  EXPECT_NE(r.out.find("SPL removed from memory."), std::string::npos) << r.out;
  EXPECT_TRUE(eventually([&] { return host_ended(pid); }));
  EXPECT_EQ(read_file(lpt1), "first " + std::string(5000, 'b'));
}

// LPT1 fails; LPT2 prints at once.
TEST_F(PrinterFaults, OnePrintersFaultHoldsNoOther) {
  std::string lpt2 = path("lpt2.txt");
  ASSERT_EQ(
      sh("DESK_LPT1=" + shell_quote(path("missing/lpt1.txt")) + " DESK_LPT2=" + shell_quote(lpt2) + " " + kSpl).code,
      0);
  ASSERT_NE(host_pid(), 0);
  write("a.txt", "to the first printer\r\n");
  write("b.txt", "to the second printer\r\n");
  ASSERT_EQ(sh(kSplc + " print " + shell_quote(path("a.txt"))).code, 0);
  desk::e2e::CommandResult r = sh(kSplc + " print P=2 " + shell_quote(path("b.txt")));
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(eventually([&] { return read_file(lpt2) == "to the second printer\r\n"; })) << read_file(lpt2);
  EXPECT_TRUE(eventually([&] {
    r = sh(kSplc + " status P=1");
    return r.out.find("LPT1: paused, 22 characters waiting") != std::string::npos;
  })) << r.out;
  EXPECT_NE(r.out.find("(off line: the folder " + path("missing") + " does not exist)\n"), std::string::npos) << r.out;
}

// Two splc prints a second apart are two jobs, with and without a print buffer; cancel drops
// the printout being printed.
TEST_F(PrinterFaults, EachSplcPrintIsOneJobAndCancelDropsOne) {
  std::string jobs = path("jobs.txt");
  std::string lpt = shell_quote("|{ cat; echo '<end>'; } >> " + shell_quote(jobs));
  ASSERT_EQ(sh("DESK_LPT1=" + lpt + " DESK_LPT2=" + lpt + " " + kSpl).code, 0);
  ASSERT_NE(host_pid(), 0);
  write("a.txt", "one\r\n");
  write("b.txt", "two\r\n");
  for (const char* p : {"", " P=2"}) {
    fs::remove(jobs);
    ASSERT_EQ(sh(kSplc + " print" + p + " " + shell_quote(path("a.txt"))).code, 0);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(sh(kSplc + " print" + p + " " + shell_quote(path("b.txt"))).code, 0);
    EXPECT_TRUE(eventually([&] { return read_file(jobs) == "one\r\n<end>\ntwo\r\n<end>\n"; }, 8s))
        << p << read_file(jobs);
  }
  desk::e2e::CommandResult r;
  EXPECT_TRUE(eventually([&] {
    r = sh(kSplc + " jobs P=1");
    return r.out == "LPT1 (|{ cat; echo '<end>'; } >> " + shell_quote(jobs) + "): no jobs\n";
  })) << r.out;
  ASSERT_TRUE(eventually([&] { return sh(kSplc + " jobs P=2").out.find("no jobs") != std::string::npos; }));
  r = sh(kSplc + " cancel P=2");
  EXPECT_EQ(r.code, 8);
  EXPECT_EQ(r.out, "splc: LPT2 has no job\n");
}

// A command that fails until a file exists, behind a print buffer: the buffer waits on it for a
// while, then the job is held with the reason and the buffer's line says so instead of
// "everything printed"; sent again once the cause is gone, it is printed whole.
TEST_F(PrinterFaults, AJobTheCommandRefusesIsHeldUntilItIsSentAgain) {
  std::string ok = path("ok"), out = path("printed.txt");
  std::string lpt = shell_quote("|test -e " + shell_quote(ok) + " && cat >> " + shell_quote(out));
  ASSERT_EQ(sh("DESK_LPT1=" + lpt + " " + kSpl + " 4").code, 0);
  ASSERT_NE(host_pid(), 0);
  std::string text = std::string(4500, 'h');
  write("doc.txt", text);
  ASSERT_EQ(sh(kSplc + " print " + shell_quote(path("doc.txt"))).code, 0);
  desk::e2e::CommandResult r;
  EXPECT_TRUE(eventually([&] {
    r = sh(kSplc);
    return r.out.find("LPT1: idle, 1 job held") != std::string::npos;
  }, 15s)) << r.out;
  EXPECT_EQ(r.out.find("everything printed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  jobs: 1 held\n"), std::string::npos) << r.out;
  r = sh(kSplc + " jobs");
  EXPECT_NE(r.out.find("  job 1: held, 4500 characters, for "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("exit status 1"), std::string::npos) << r.out;
  std::ofstream(ok) << "";
  r = sh(kSplc + " retry 1");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "job 1 sent again\n");
  EXPECT_TRUE(eventually([&] { return read_file(out) == text; }, 10s)) << read_file(out).size();
  EXPECT_TRUE(eventually([&] { return sh(kSplc).out.find("LPT1: idle, everything printed") != std::string::npos; }));
  r = sh(kSplc + " retry 7");
  EXPECT_EQ(r.code, 8);
  EXPECT_EQ(r.out, "splc: no job 7 is held\n");
  r = sh(kSplc + " retry x");
  EXPECT_EQ(r.code, 2);
}

// A held job outlives its host: the last removal says where it stays, splc lists it with no host
// running, and the next host holds it again until it is cancelled.
TEST_F(PrinterFaults, AHeldJobStaysOnDiskForTheNextHost) {
  std::string settings = "DESK_LPT1=/dev/full DESK_LPT2=" + shell_quote(path("lpt2.txt")) + " ";
  ASSERT_EQ(sh(settings + kSpl + " P=2").code, 0);  // LPT1 has no buffer
  int pid = host_pid();
  ASSERT_NE(pid, 0);
  write("doc.txt", "page\f");
  ASSERT_EQ(sh(kSplc + " print " + shell_quote(path("doc.txt"))).code, 0);
  ASSERT_TRUE(eventually([&] { return sh(kSplc + " jobs P=1").out.find("job 1: held") != std::string::npos; }))
      << sh(kSplc + " jobs").out;
  desk::e2e::CommandResult r = sh(kSpl + " 0 P=2");
  EXPECT_NE(r.out.find("spl: 1 job held in " + run_dir() + "/jobs stays there for the next resident host"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(eventually([&] { return host_ended(pid); }));
  r = sh(kSplc + " jobs");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Jobs in " + run_dir() + "/jobs, for the next resident host:\nLPT1:\n  job 1: held, 5 characters, "
                       "for "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("No space left on device"), std::string::npos) << r.out;
  ASSERT_EQ(sh(settings + kSpl + " P=2").code, 0);
  r = sh(kSplc + " jobs P=1");
  EXPECT_NE(r.out.find("  job 1: held, 5 characters, for "), std::string::npos) << r.out;
  EXPECT_EQ(sh(kSplc + " cancel 1").out, "job 1 cancelled\n");
  EXPECT_NE(sh(kSplc + " jobs P=1").out.find("no jobs"), std::string::npos);
}

// spl 0 while a slow command prints: spl ends at once, the host stays until the printout is
// whole, then goes.
TEST_F(PrinterFaults, RemovingTheLastCopyWhilePrintingWaitsForThePrintout) {
  std::string out = path("slow.txt");
  ASSERT_EQ(sh("DESK_LPT1=" + shell_quote("|sleep 2; cat > " + shell_quote(out)) + " " + kSpl + " 1").code, 0);
  int pid = host_pid();
  ASSERT_NE(pid, 0);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i % 26);
  write("small.txt", text);
  ASSERT_EQ(sh(kSplc + " print " + shell_quote(path("small.txt"))).code, 0);
  desk::e2e::CommandResult r = sh(kSpl + " 0");
  EXPECT_NE(r.out.find("SPL removed from memory."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("spl: the resident host stays until 1 job of its printers is printed (splc jobs lists them)\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(read_file(out).empty()) << "not yet";
  EXPECT_TRUE(eventually([&] { return host_ended(pid); }, 10s));
  EXPECT_EQ(read_file(out), text);
}

constexpr const char* kDocument = R"(@contents
      THE TEST MANUAL
@section Programs
@topic The viewer | 1
The viewer~
The viewer shows a document.
)";

// The viewer's document, built with pagedoc in the test's folder.
void build_document(const std::string& dir) {
  std::ofstream(dir + "/manual.txt") << kDocument;
  ASSERT_EQ(
      std::system(
          ("cd " + shell_quote(dir) + " && " + shell_quote(DESK_PAGEDOC) + " manual.txt MANUAL >/dev/null").c_str()),
      0);
}

// F6 on a printer that takes nothing: DOS asks what to do on the viewer's screen; aborted, the
// viewer's final screen is back on the terminal, and it says what failed.
TEST_F(PrinterFaults, TheViewerSaysAfterItEndsThatItsPrinterFailed) {
  build_document(dir_);
  desk::e2e::TmuxSession t("cd " + shell_quote(dir_) + " && DESK_LPT1=/dev/full " + shell_quote(DESK_PAGEMAN) +
                           " MANUAL\necho EXIT=$?\nexec sleep 600");
  ASSERT_TRUE(t.wait_for_text("F6-Print All")) << t.screen();
  t.send_keys("F6");
  ASSERT_TRUE(t.wait_for_text("Press Enter to print or Esc to cancel.")) << t.screen();
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("Abort, Retry, Ignore, Fail?")) << t.screen();
  EXPECT_NE(t.screen().find(" error writing device PRN"), std::string::npos) << t.screen();
  t.send_keys("a");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  std::string screen = t.screen();
  EXPECT_NE(screen.find("pageman: LPT1 (/dev/full): cannot write /dev/full: No space left on device"),
            std::string::npos)
      << screen;
  EXPECT_LT(screen.find("pageman: LPT1"), screen.find("EXIT=0")) << screen;
}

// Another program's job holds LPT1 (a printer that reads nothing for a while): the viewer's
// printout queues behind it, with no prompt, and arrives whole after it.
TEST_F(PrinterFaults, AViewerWhosePrinterIsBusyWithAnothersJobQueuesItsPrintout) {
  std::string out = path("out.prn");
  ASSERT_EQ(sh("DESK_LPT1=" + shell_quote("|sleep 3; cat >> " + shell_quote(out)) + " DESK_LPT2=" +
               shell_quote(path("lpt2.txt")) + " " + kSpl + " P=2")
                .code,
            0);
  ASSERT_NE(host_pid(), 0);
  write("big.txt", std::string(200'000, 'x'));
  ASSERT_EQ(sh(kSplc + " print " + shell_quote(path("big.txt"))).code, 0);
  build_document(dir_);
  desk::e2e::TmuxSession t(env_ + "cd " + shell_quote(dir_) + " && " + shell_quote(DESK_PAGEMAN) +
                           " MANUAL\necho EXIT=$?\nexec sleep 600");
  ASSERT_TRUE(t.wait_for_text("F6-Print All")) << t.screen();
  t.send_keys("F6");
  ASSERT_TRUE(t.wait_for_text("Press Enter to print or Esc to cancel.")) << t.screen();
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("Press Enter to print") == std::string::npos; }))
      << t.screen();
  ASSERT_TRUE(t.wait_for_text("F6-Print All")) << t.screen();
  EXPECT_EQ(t.screen().find("Make sure printer is switched on."), std::string::npos) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  EXPECT_NE(sh(kSplc + " jobs P=1").out.find("  job 2: waiting, "), std::string::npos) << sh(kSplc + " jobs").out;
  EXPECT_TRUE(eventually([&] { return read_file(out).find("The viewer shows a document.") != std::string::npos; }, 15s))
      << read_file(out).size();
  EXPECT_EQ(read_file(out).find(std::string(200'000, 'x')), 0u) << "the other's printout first, whole";
}

#ifdef DESK_TEL
// With only the directory stand-in resident (no print buffer), a program's printout is a job of
// the host's all the same: the program ends at once, tel remove leaves the host to print it, and
// it arrives whole.
TEST_F(PrinterFaults, WithOnlyTelResidentTelRemoveWaitsForThePrintout) {
  fs::copy_file(TEL_SAMPLE, path("TEL.DAT"));
  std::string out = path("slow.txt");
  std::string tel = "cd " + shell_quote(dir_) + " && timeout 10 " + shell_quote(DESK_TEL);
  ASSERT_EQ(sh("export DESK_LPT1=" + shell_quote("|sleep 2; cat > " + shell_quote(out)) + "; " + tel + " 4096").code, 0);
  int pid = host_pid();
  ASSERT_NE(pid, 0);
  desk::e2e::CommandResult r = sh(kPrintProbe + " through the host of tel");
  EXPECT_EQ(r.out, "sent 25\n");
  r = sh(tel + " remove");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("tel: the resident host stays until 1 job of its printers is printed"), std::string::npos)
      << r.out;
  EXPECT_TRUE(eventually([&] { return host_ended(pid); }, 10s));
  EXPECT_EQ(read_file(out), "through the host of tel\r\n");
}
#endif

// splc's words by the tools' convention: P=n and "-" are operands, a file named like an option
// follows "--", and a command line it cannot use (2) is told apart from a host that is not there
// (1). None of these starts a host.
TEST_F(PrinterFaults, SplcReadsItsCommandLineByTheToolsConvention) {
  const std::string no_host = "splc: no print buffer is installed (no resident host runs; install one with spl)\n";
  struct Case {
    const char* args;
    int code;
    std::string begins;
  } cases[] = {
      {" --help", 0, "Usage: splc [status] [P=n]\n"},
      {" help", 0, "Usage: splc [status] [P=n]\n"},
      {" -h P=2", 0, "Usage: splc [status] [P=n]\n"},
      {" --version", 0, std::string("splc ") + DESK_VERSION + "\n"},
      {" --nonsense", 2, "splc: unknown option --nonsense\nUsage: splc [status] [P=n]\n"},
      {" pause P=4", 2, "splc: the printer must be P=1, P=2 or P=3, not P=4\nUsage: splc"},
      {" cancel x", 2, "splc: a job is named by its number (splc jobs lists them), not x\nUsage: splc"},
      {"", 1, no_host},
      {" P=2", 1, no_host},
      {" pause p=3", 1, no_host},
      {" print P=1 -", 1, no_host},
      {" print -- -x.txt", 1, no_host},
  };
  for (const Case& c : cases) {
    desk::e2e::CommandResult r = sh(kSplc + c.args + " </dev/null");
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out.rfind(c.begins, 0), 0u) << c.args << "\n" << r.out;
  }
  EXPECT_EQ(host_pid(), 0);
}

}  // namespace
