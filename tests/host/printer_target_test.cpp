// Host printer targets: files, devices and commands behind their queue; the status byte they
// give while working, busy, failing and recovering; each printout as one job; cancel; and the
// bytes that reach the target, none lost or doubled.
#include "pc/host/printers/printer_target.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/test_folder.h"

namespace pc::host {
namespace {

namespace fs = std::filesystem;
using namespace printer_bits;
using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& ok, std::chrono::milliseconds limit = 5000ms) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (ok()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return ok();
}

std::string text_of(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(i % 80 == 79 ? '\n' : 'a' + i % 23);
  return s;
}

class PrinterTargetTest : public ::testing::Test {
 protected:
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Prints as a program does: a character that is not taken is offered again.
  static void print(PrinterTarget& p, const std::string& text) {
    for (char c : text) {
      ASSERT_TRUE(eventually([&] { return !(p.write(static_cast<uint8_t>(c)) & kNotTaken); })) << "never taken";
    }
  }
  static void finish(PrinterTarget& p) {
    p.end_printout();
    ASSERT_TRUE(p.settle(10'000'000)) << p.report().reason;
  }
  test_support::TestFolder folder{"desk-printer"};
  const std::string dir = folder.root();
};

TEST_F(PrinterTargetTest, FileIsMadeOnTheFirstCharacterAndAppended) {
  std::string path = dir + "/desk/LPT1.PRN";
  {
    PrinterTarget p(path, true);
    EXPECT_EQ(p.kind(), PrinterTarget::Kind::file);
    EXPECT_EQ(p.status(), kReady);
    EXPECT_FALSE(fs::exists(path)) << "nothing printed, nothing made";
    print(p, "AB\r\n\x0c");
    finish(p);
  }
  PrinterTarget again(path, true);
  std::string big = text_of(300'000);  // more than the queue holds at once
  print(again, big);
  finish(again);
  EXPECT_EQ(read(path), "AB\r\n\x0c" + big);
}

// A program's prompt needs the truth before the first character: a file in a folder that does
// not exist is off line, nothing is taken, and once the folder is there everything prints.
TEST_F(PrinterTargetTest, FileInAMissingFolderIsOffLineUntilTheFolderComes) {
  std::string folder = dir + "/later";
  PrinterTarget p(folder + "/out.prn");
  EXPECT_EQ(p.status(), kOffLine);
  EXPECT_EQ(p.write('x'), kOffLine | kNotTaken);
  EXPECT_NE(p.report().reason.find("does not exist"), std::string::npos) << p.report().reason;
  fs::create_directory(folder);
  EXPECT_TRUE(eventually([&] { return p.status() == kReady; }));
  print(p, "after\r\n");
  finish(p);
  EXPECT_EQ(read(folder + "/out.prn"), "after\r\n");
}

TEST_F(PrinterTargetTest, DeviceThatIsFullIsOutOfPaperAndKeepsTheCharacter) {
  PrinterTarget p("/dev/full");
  EXPECT_EQ(p.kind(), PrinterTarget::Kind::device);
  EXPECT_EQ(p.status(), kReady) << "the device cannot tell before it is written";
  EXPECT_EQ(p.write('x'), kReady);
  EXPECT_TRUE(eventually([&] { return p.status() == kOutOfPaper; }));
  EXPECT_EQ(p.write('y'), kOutOfPaper | kNotTaken);
  p.end_printout();
  EXPECT_FALSE(p.settle(1'000'000)) << "a failing printer is not waited for";
  TargetReport r = p.report();
  ASSERT_EQ(r.printouts.size(), 1u);
  EXPECT_EQ(r.printouts[0].accepted - r.printouts[0].written, 1u) << "the x is still there";
  EXPECT_EQ(r.state, "out of paper");
  std::vector<std::string> failures = p.take_failures();
  ASSERT_EQ(failures.size(), 1u) << "each reason once";
  EXPECT_NE(failures[0].find("No space left on device"), std::string::npos) << failures[0];
}

TEST_F(PrinterTargetTest, NoPrinterTimesOut) {
  PrinterTarget none("");
  EXPECT_FALSE(none.present());
  EXPECT_EQ(none.status(), kTimeOut);
  EXPECT_EQ(none.write('x'), kTimeOut);
}

// A stuck serial or USB printer: a pseudo-terminal in raw mode that nobody reads. The machine
// never waits in a write; the printer is busy once the queue is full; not one character is
// lost or doubled when the reader starts reading.
TEST_F(PrinterTargetTest, DeviceThatTakesNothingIsBusyAndLosesNothing) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slave = ptsname(master);
  int keep = open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios t{};
  tcgetattr(keep, &t);
  cfmakeraw(&t);
  tcsetattr(keep, TCSANOW, &t);

  PrinterTarget p(slave);
  ASSERT_EQ(p.kind(), PrinterTarget::Kind::device);
  std::string text = text_of(PrinterTarget::kQueueBytes + 40'000);
  std::size_t taken = 0;
  auto start = std::chrono::steady_clock::now();
  uint8_t st = 0;
  while (taken < text.size() && !((st = p.write(static_cast<uint8_t>(text[taken]))) & kNotTaken)) ++taken;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "no write waits";
  EXPECT_EQ(st, kBusy | kNotTaken);
  EXPECT_EQ(p.status(), kBusy);
  EXPECT_LT(taken, text.size());

  std::string got;
  std::thread reader([&] {
    char buf[4096];
    while (got.size() < text.size()) {
      pollfd pf{master, POLLIN, 0};
      if (poll(&pf, 1, 5000) <= 0) break;
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
  });
  print(p, text.substr(taken));
  p.end_printout();
  reader.join();
  EXPECT_TRUE(got == text) << "got " << got.size() << " of " << text.size();
  close(keep);
  close(master);
}

TEST_F(PrinterTargetTest, CommandGetsEachPrintoutAsARunOfItsOwn) {
  std::string out = dir + "/out.txt";
  PrinterTarget p("|{ cat; echo '<end>'; } >> '" + out + "'");
  EXPECT_EQ(p.kind(), PrinterTarget::Kind::command);
  print(p, "page one\r\n");
  finish(p);
  print(p, "page two\r\n");
  finish(p);
  EXPECT_EQ(read(out), "page one\r\n<end>\npage two\r\n<end>\n");
  EXPECT_TRUE(p.take_failures().empty());
}

// A form feed and then 2 s of nothing end a printout; so do 5 s of nothing.
TEST_F(PrinterTargetTest, PrintoutsEndAfterAFormFeedAndARestOrALongerRest) {
  std::string out = dir + "/out.txt";
  PrinterTarget p("|{ cat; echo '<end>'; } >> '" + out + "'");
  print(p, "page\f");
  std::this_thread::sleep_for(1200ms);
  print(p, "more\f");
  EXPECT_TRUE(eventually([&] { return read(out) == "page\fmore\f<end>\n"; }, 4000ms)) << read(out);
  print(p, "A");
  std::this_thread::sleep_for(3000ms);
  EXPECT_EQ(read(out), "page\fmore\f<end>\nA") << "no form feed: 2 s are not the end";
  EXPECT_TRUE(eventually([&] { return read(out) == "page\fmore\f<end>\nA<end>\n"; }, 4000ms)) << read(out);
}

TEST_F(PrinterTargetTest, CommandFailuresAreReportedWithTheirReason) {
  struct Case {
    const char* command;
    const char* says;
  } cases[] = {
      {"cat >/dev/null; echo 'no such queue' >&2; exit 3", "exit status 3: no such queue"},
      {"cat >/dev/null; echo 'a warning' >&2", "standard error: a warning"},
      {"cat >/dev/null; kill -9 $$", "signal"},
  };
  for (const Case& c : cases) {
    PrinterTarget p(std::string("|") + c.command);
    print(p, "text\r\n");
    finish(p);
    std::vector<std::string> failures = p.take_failures();
    ASSERT_EQ(failures.size(), 1u) << c.command;
    EXPECT_NE(failures[0].find(c.says), std::string::npos) << failures[0];
    EXPECT_EQ(p.report().last_error, failures[0]);
    EXPECT_EQ(p.status(), kReady) << "a failed job leaves the printer ready for the next";
  }
}

// A command that ends before it has read the printout: the failure is reported, and the
// printer is not left off line: the next printout starts a new command.
TEST_F(PrinterTargetTest, CommandThatEndsEarlyIsReportedAndTheNextPrintoutWorks) {
  std::string out = dir + "/out.txt", flag = dir + "/flag";
  PrinterTarget p("|if [ -e '" + flag + "' ]; then cat >> '" + out + "'; else touch '" + flag + "'; exit 1; fi");
  std::string first = text_of(200'000);  // more than the pipe holds
  print(p, first);
  finish(p);
  std::vector<std::string> failures = p.take_failures();
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures[0].find("exit status 1"), std::string::npos) << failures[0];
  EXPECT_EQ(p.status(), kReady);
  print(p, "second\r\n");
  finish(p);
  std::string got = read(out);
  ASSERT_GE(got.size(), 8u);
  EXPECT_EQ(got.substr(got.size() - 8), "second\r\n");
  EXPECT_EQ(first.substr(first.size() - (got.size() - 8)) + "second\r\n", got)
      << "what the first command did not read went to the next one, in order";
}

TEST_F(PrinterTargetTest, CancelDropsThePrintoutAndStopsItsCommand) {
  std::string out = dir + "/out.txt", flag = dir + "/flag";
  PrinterTarget p("|if [ -e '" + flag + "' ]; then cat > '" + out + "'; else sleep 30; fi");
  std::size_t taken = 0;
  std::string text = text_of(200'000);
  while (taken < text.size() && !(p.write(static_cast<uint8_t>(text[taken])) & kNotTaken)) ++taken;
  ASSERT_EQ(p.report().printouts.size(), 1u);
  auto start = std::chrono::steady_clock::now();
  p.cancel();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_TRUE(p.report().printouts.empty());
  EXPECT_EQ(p.status(), kReady);
  std::ofstream(flag).put('x');
  print(p, "next");
  finish(p);
  EXPECT_EQ(read(out), "next");
}

TEST(PrinterStatus, LinePrinterStatusBytes) {
  struct Case {
    const char* name;
    int lp;
    uint8_t bios;
  } cases[] = {
      {"idle and selected", 0xD8, 0x90},
      {"busy", 0x58, 0x10},
      {"paper out", 0x70, 0x38},
      {"off-line", 0x40, 0x08},
      {"low bits are not status", 0xDF, 0x90},
  };
  for (const Case& c : cases) EXPECT_EQ(bios_status_of_lp(c.lp), c.bios) << c.name;
  EXPECT_EQ(status_of(PrinterCondition::out_of_paper), 0x38);
  EXPECT_EQ(status_of(PrinterCondition::off_line), 0x08);
  EXPECT_EQ(status_of(PrinterCondition::io_error), 0x18);
  EXPECT_EQ(status_of(PrinterCondition::busy), 0x10);
}

}  // namespace
}  // namespace pc::host
