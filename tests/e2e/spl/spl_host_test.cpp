// The print buffer on Linux, end to end: spl installs its copies into a resident host of the
// test's own runtime folder, splc controls them and prints through them, programs print through
// them, the hot keys reach them from a full-screen program in tmux, and the host ends when the
// last copy is removed. Every test stops the host it started, by the pid the host reports.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pc/link/link_client.h"
#include "tests/e2e/support/resident_host_fixture.h"
#include "tests/e2e/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using desk::e2e::eventually;
using desk::e2e::read_file;
using desk::e2e::shell_quote;
using namespace std::chrono_literals;

const std::string kSpl = shell_quote(DESK_SPL);
const std::string kSplc = shell_quote(DESK_SPLC);
const std::string kPrintProbe = shell_quote(DESK_PRINT_PROBE);
const std::string kConsoleProbe = shell_quote(DESK_CONSOLE_PROBE);

class SplHost : public desk::e2e::ResidentHostTest {
 protected:
  void SetUp() override {
    ResidentHostTest::SetUp();
    lpt1_ = dir_ + "/lpt1/lpt1.txt";
    fs::create_directory(dir_ + "/lpt1");
    lpt2_ = dir_ + "/lpt2.txt";
    env_ += "export DESK_LPT1=" + shell_quote(lpt1_) + " DESK_LPT2=" + shell_quote(lpt2_) + "; ";
  }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string env() const { return env_; }
  // Until release_printer(), LPT1's folder is missing and every write fails (an I/O error):
  // what is printed waits in the buffer, so that a pause finds it there.
  void hold_printer() { fs::remove_all(dir_ + "/lpt1"); }
  void release_printer() { fs::create_directory(dir_ + "/lpt1"); }

  std::string lpt1_, lpt2_;
};

std::string text_of(std::size_t n, char first) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(i % 64 == 63 ? '\n' : first + i % 7);
  return s;
}

TEST_F(SplHost, InstallPrintStatusSecondCopyAndRemovalEndTheHost) {
  EXPECT_EQ(sh(kSplc).code, 1) << "no host yet";
  desk::e2e::CommandResult r = sh(kSpl);
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Size of buffer:     16 KB\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("╔════"), std::string::npos) << r.out;
  int pid = host_pid();
  ASSERT_NE(pid, 0);

  std::string text = text_of(100'000, 'a') + "\f\x01\x80\xff";
  write("doc.txt", text);
  EXPECT_EQ(sh(kSplc + " print " + shell_quote(path("doc.txt"))).code, 0);
  EXPECT_TRUE(eventually([&] { return read_file(lpt1_).size() >= text.size(); }));
  EXPECT_EQ(read_file(lpt1_), text);
  EXPECT_TRUE(eventually([&] { return sh(kSplc).out.find("LPT1: idle, everything printed") != std::string::npos; }))
      << sh(kSplc).out;

  r = sh(kSpl + " 30");
  EXPECT_NE(r.out.find("Size of buffer:     16 KB"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Buffer size was not changed."), std::string::npos) << r.out;

  r = sh(kSpl + " 20 P=2");
  EXPECT_NE(r.out.find("Size of buffer:     20 KB"), std::string::npos) << r.out;
  EXPECT_EQ(host_pid(), pid) << "the second copy lives in the same host";
  EXPECT_NE(sh(kSplc).out.find("LPT2: idle, nothing stored"), std::string::npos);

  r = sh(kSpl + " 0");
  EXPECT_NE(r.out.find("Something has been added to memory after SPL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Buffer size was not changed."), std::string::npos) << r.out;
  r = sh(kSpl + " 0 P=2");
  EXPECT_NE(r.out.find("SPL removed from memory."), std::string::npos) << r.out;
  EXPECT_EQ(host_pid(), pid) << "one copy is still resident";
  r = sh(kSpl + " 0");
  EXPECT_NE(r.out.find("SPL removed from memory."), std::string::npos) << r.out;
  EXPECT_TRUE(eventually([&] { return !fs::exists("/proc/" + std::to_string(pid)); })) << "the host ends";
  EXPECT_FALSE(fs::exists(run_dir() + "/host.sock"));
  EXPECT_EQ(sh(kSplc).code, 1);
}

TEST_F(SplHost, RunsThatInstallNothingStartNoHost) {
  for (const char* args : {" ?", " 63", " 0", " P=4", " P=3", " --help", " -h", " --version"}) {
    desk::e2e::CommandResult r = sh(kSpl + args);
    EXPECT_EQ(r.code, 0) << args;
    EXPECT_EQ(host_pid(), 0) << args;
  }
  EXPECT_NE(sh(kSpl + " ?").out.find("   SPL [ss] [P=pp]\n"), std::string::npos);
  EXPECT_NE(sh(kSpl + " P=3").out.find("Invalid printer port."), std::string::npos) << "no DESK_LPT3";
  // The Linux words answer as every tool does: the help is SPL ?'s.
  EXPECT_EQ(sh(kSpl + " --help").out, sh(kSpl + " ?").out);
  EXPECT_EQ(sh(kSpl + " -h").out, sh(kSpl + " ?").out);
  EXPECT_EQ(sh(kSpl + " --version").out, std::string("spl ") + DESK_VERSION + "\n");
}

TEST_F(SplHost, PauseHoldsWhatProgramsPrintAndResumeSendsIt) {
  ASSERT_EQ(sh(kSpl).code, 0);
  ASSERT_NE(host_pid(), 0);
  hold_printer();
  // A program of the suite prints through DOS; its characters reach the copy.
  desk::e2e::CommandResult r = sh(kPrintProbe + " Hello printer");
  EXPECT_NE(r.out.find("sent 15"), std::string::npos) << r.out;
  EXPECT_EQ(sh(kSplc + " pause").code, 0);
  EXPECT_NE(sh(kSplc).out.find("LPT1: paused, 15 characters waiting"), std::string::npos) << sh(kSplc).out;
  write("more.txt", "and more\n");
  EXPECT_EQ(sh("printf 'from stdin\\n' | " + kSplc + " print " + shell_quote(path("more.txt")) + " -").code, 0);
  release_printer();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(read_file(lpt1_), "") << "paused on request, the printer that works again gets nothing";
  // The second printout waits as a job of its own until the first has left the buffer.
  r = sh(kSplc);
  EXPECT_NE(r.out.find("LPT1: paused, 15 characters waiting"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  jobs: 1 printing, 1 waiting\n"), std::string::npos) << r.out;
  r = sh(kSplc + " jobs P=1");
  EXPECT_NE(r.out.find("  job 2: waiting, 20 characters, for "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  in the print buffer: 15 characters\n"), std::string::npos) << r.out;
  EXPECT_EQ(sh(kSplc + " resume").code, 0);
  std::string all = "Hello printer\r\nand more\nfrom stdin\n";
  EXPECT_TRUE(eventually([&] { return read_file(lpt1_).size() >= all.size(); }));
  EXPECT_EQ(read_file(lpt1_), all);
}

// The states the functions are refused in are kept still: the printer takes nothing, so what is
// stored stays in the buffer whatever the feeder does meanwhile.
TEST_F(SplHost, RefusedFunctionsSayWhyAndExitWithFour) {
  ASSERT_EQ(sh(kSpl).code, 0);
  ASSERT_NE(host_pid(), 0);
  hold_printer();
  struct Case {
    const char* args;
    int code;
    const char* says;
  } cases[] = {
      {" reprint-document", 4, "nothing has been stored since the last clear"},
      {" new-document", 0, "LPT1: "},
      {" pause", 0, "LPT1: paused"},
      {" reprint-document", 0, "LPT1: printing"},
      {" off", 0, "switched off"},
      {" clear", 4, "the print buffer is switched off"},
      {" on", 0, "LPT1: "},
      {" pause P=2", 3, "no print buffer is installed for LPT2"},
      {" pause P=4", 2, "P=1, P=2 or P=3"},
      {" jump", 2, "unknown action"},
  };
  for (const Case& c : cases) {
    desk::e2e::CommandResult r = sh(kSplc + c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

// Resume while the buffer prints is refused. A printer that takes nothing (a command that never
// reads) keeps the buffer printing, with more waiting than the printer and its pipe hold, until
// its time-out: no race with the feeder.
TEST_F(SplHost, ResumeWhilePrintingIsRefused) {
  ASSERT_EQ(sh("DESK_LPT1='|exec sleep 20' " + kSpl).code, 0);
  ASSERT_NE(host_pid(), 0);
  write("doc.txt", text_of(300'000, 'p'));
  sh("(" + kSplc + " print " + shell_quote(path("doc.txt")) + " >/dev/null 2>&1 &)");
  ASSERT_TRUE(eventually([&] { return sh(kSplc).out.find("LPT1: printing, 16") != std::string::npos; }))
      << sh(kSplc).out;
  desk::e2e::CommandResult r = sh(kSplc + " resume");
  EXPECT_EQ(r.code, 4) << r.out;
  EXPECT_NE(r.out.find("it is printing already"), std::string::npos) << r.out;
}

// Programs and splc printing at once on one printer, into a large and a small buffer: none
// waits for another or hears its printer is not ready, and every printout arrives whole.
TEST_F(SplHost, ProgramsPrintingAtOnceEachGetTheirWholePrintout) {
  for (const char* size : {" 62", " 1"}) {
    SCOPED_TRACE(size);
    fs::remove(lpt1_);
    ASSERT_EQ(sh(kSpl + size).code, 0);
    int pid = host_pid();
    ASSERT_NE(pid, 0);
    std::vector<std::string> printouts;
    std::string command = "(";
    for (char c : std::string("PQRS")) {
      printouts.push_back(std::string(100, c) + "\r\n");
      command += kPrintProbe + " " + std::string(100, c) + " & ";
    }
    for (char c : std::string("AB")) {
      printouts.push_back(std::string(12'000, c));  // many times the small ring
      write(std::string(1, c) + ".txt", printouts.back());
      command += kSplc + " print " + shell_quote(path(std::string(1, c) + ".txt")) + " & ";
    }
    desk::e2e::CommandResult r = sh(command + "wait)");
    EXPECT_EQ(r.code, 0);
    std::size_t told = 0;
    for (std::size_t at = r.out.find("sent 102\n"); at != std::string::npos; at = r.out.find("sent 102\n", at + 1)) ++told;
    EXPECT_EQ(told, 4u) << r.out;
    std::size_t total = 0;
    for (const std::string& p : printouts) total += p.size();
    ASSERT_TRUE(eventually([&] { return read_file(lpt1_).size() >= total; }, 20s)) << read_file(lpt1_).size();
    std::string out = read_file(lpt1_);
    EXPECT_EQ(out.size(), total);
    for (const std::string& p : printouts) EXPECT_NE(out.find(p), std::string::npos) << "cut: " << p.substr(0, 3);
    ASSERT_EQ(sh(kSpl + " 0").code, 0);
    EXPECT_TRUE(eventually([&] { return host_ended(pid); }));
  }
}

TEST_F(SplHost, PrinterThatFailsPausesAndNothingIsLost) {
  ASSERT_EQ(sh(kSpl).code, 0);
  ASSERT_NE(host_pid(), 0);
  hold_printer();
  std::string text = text_of(5000, 'k');
  write("doc.txt", text);
  EXPECT_EQ(sh(kSplc + " print " + shell_quote(path("doc.txt"))).code, 0);
  EXPECT_TRUE(eventually([&] {
    return sh(kSplc).out.find("LPT1: paused, 5000 characters waiting") != std::string::npos;
  })) << sh(kSplc).out;
  release_printer();
  EXPECT_TRUE(eventually([&] { return read_file(lpt1_).size() >= text.size(); }));
  EXPECT_EQ(read_file(lpt1_), text);
}

// A device that takes nothing (out of paper) refuses the first character: every character waits
// in the buffer, which pauses; splc says why, and nothing is lost.
TEST_F(SplHost, PrinterOutOfPaperKeepsEverythingWaiting) {
  ASSERT_EQ(sh("DESK_LPT1=/dev/full " + kSpl).code, 0);
  ASSERT_NE(host_pid(), 0);
  write("doc.txt", "page one\f");
  EXPECT_EQ(sh(kSplc + " print " + shell_quote(path("doc.txt"))).code, 0);
  std::this_thread::sleep_for(1500ms);  // past one error wait, so the retry has failed as well
  std::string status = sh(kSplc).out;
  EXPECT_NE(status.find("LPT1: paused, 9 characters waiting"), std::string::npos) << status;
  EXPECT_NE(status.find("  last error, "), std::string::npos) << status;
  EXPECT_NE(status.find("cannot write /dev/full: No space left on device"), std::string::npos) << status;
  std::string jobs = sh(kSplc + " jobs").out;
  EXPECT_NE(jobs.find("LPT1 (/dev/full):\n  job 1: printing, 9 of 9 characters sent, for "), std::string::npos)
      << jobs;
  EXPECT_NE(jobs.find("\n  in the print buffer: 9 characters\n"), std::string::npos) << "the printer holds none of it\n"
                                                                                   << jobs;
}

TEST_F(SplHost, RuntimeFolderOpenToOthersOrForeignIsRefused) {
  fs::create_directory(run_dir());
  fs::permissions(run_dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  desk::e2e::CommandResult r = sh(kSpl);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("is open to other users"), std::string::npos) << r.out;
  EXPECT_EQ(host_pid(), 0);
  EXPECT_EQ(sh(kSplc).code, 1);
}

TEST_F(SplHost, HotKeysFromAFullScreenProgramReachTheCopy) {
  ASSERT_EQ(sh(kSpl).code, 0);
  ASSERT_NE(host_pid(), 0);
  hold_printer();
  write("doc.txt", "waiting text");
  ASSERT_EQ(sh(kSplc + " print " + shell_quote(path("doc.txt"))).code, 0);
  ASSERT_EQ(sh(kSplc + " pause").code, 0);
  release_printer();
  desk::e2e::TmuxSession t(env() + kConsoleProbe + "\nexec sleep 600");
  ASSERT_TRUE(t.wait_for_text("Press q to end")) << t.screen();
  t.send_keys("M-X");  // Alt-LeftShift-X: the buffer is cleared and the key never reaches the program
  EXPECT_TRUE(eventually([&] { return sh(kSplc).out.find("LPT1: idle") != std::string::npos; })) << sh(kSplc).out;
  t.send_keys("M-B");  // Alt-LeftShift-B: a new document begins with a form feed
  EXPECT_TRUE(eventually([&] { return read_file(lpt1_) == "\f"; })) << read_file(lpt1_);
  t.send_keys("M-x");  // Alt-X alone is the program's
  EXPECT_TRUE(t.wait_for_text("Last key: 2D00")) << t.screen();
  t.send_keys("a");
  EXPECT_TRUE(t.wait_for_text("Last key: 1E61")) << t.screen();
  std::string screen = t.screen();
  EXPECT_EQ(screen.find("3000"), std::string::npos) << "Alt-Shift-B reached the program\n" << screen;
  EXPECT_EQ(screen.find("2D00 1E61"), screen.find("2D00")) << "Alt-Shift-X reached the program\n" << screen;
  t.send_text("q");
}

}  // namespace
