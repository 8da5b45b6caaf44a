// Host printer targets: files, devices and commands behind their queue; the status byte they
// give while working, busy, failing and recovering, within a queue of the failing character;
// every fault named; a file one program's printer at a time; each printout as one job; cancel;
// and the bytes that reach the target, none lost or doubled.
#include "pc/host/printers/printer_target.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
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

// A disk that fills after `room` bytes, as the kernel tells it: the file's own sink writes what
// there is room for, then every write fails with "no space".
class DiskOfSize : public PrinterSink {
 public:
  DiskOfSize(std::string path, std::size_t room) : file_(file_sink(path, false)), path_(std::move(path)), room_(room) {}
  bool begin_job(PrinterFault& fault) override { return file_->begin_job(fault); }
  long write(const char* data, std::size_t n, int timeout_ms, PrinterFault& fault) override {
    if (room_ == 0) return fault = fault_of(ENOSPC, "cannot write " + path_), -1;
    long done = file_->write(data, std::min<std::size_t>(n, room_), timeout_ms, fault);
    if (done > 0) room_ -= static_cast<std::size_t>(done);
    return done;
  }
  bool end_job(PrinterFault& fault) override { return file_->end_job(fault); }
  void cancel_job() override { file_->cancel_job(); }
  bool probe_tells_all() const override { return true; }
  void free_space() { room_ = SIZE_MAX; }

 private:
  std::unique_ptr<PrinterSink> file_;
  std::string path_;
  std::atomic<std::size_t> room_;
};

// Offers `text` as a program does until the printer refuses a character for good: a failure, or
// busy for half a second. The count taken; `status` the printer's status then.
std::size_t print_until_refused(PrinterTarget& p, const std::string& text, uint8_t& status) {
  std::size_t taken = 0;
  auto busy_since = std::chrono::steady_clock::now();
  while (taken < text.size()) {
    if (!(p.write(static_cast<uint8_t>(text[taken])) & kNotTaken)) {
      ++taken;
      busy_since = std::chrono::steady_clock::now();
      continue;
    }
    status = p.status();
    if ((status & (kIoError | kPaperOut)) || std::chrono::steady_clock::now() - busy_since > 500ms) return taken;
    std::this_thread::sleep_for(1ms);
  }
  status = p.status();
  return taken;
}

// Whatever the printer, a program is told of a fault within a queue's length of the character
// that failed; what the printer holds then is counted exactly, kept, and printed once the printer
// is working again, so that the file holds the text whole.
TEST_F(PrinterTargetTest, AFaultIsToldWithinAQueueOfTheCharacterThatFailed) {
  const std::string out = dir + "/out.txt", flag = dir + "/flag";
  DiskOfSize* disk = nullptr;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<PrinterTarget>()> make;
    std::size_t fails_at;  // the first character the printer does not print
    uint8_t status;
    std::function<void()> repair;  // none: it stays as it is
  } cases[] = {
      {"a file whose disk fills",
       [&] {
         auto sink = std::make_unique<DiskOfSize>(out, 10'000);
         disk = sink.get();
         return std::make_unique<PrinterTarget>(out, PrinterTarget::Kind::file, std::move(sink));
       },
       10'000, kOutOfPaper, [&] { disk->free_space(); }},
      {"a full device", [] { return std::make_unique<PrinterTarget>("/dev/full"); }, 0, kOutOfPaper, nullptr},
      {"a command that ends before the end",
       [&] {
         return std::make_unique<PrinterTarget>("|if [ -e '" + flag + "' ]; then cat >> '" + out +
                                                "'; else dd bs=1 count=3000 >> '" + out + "' 2>/dev/null; fi");
       },
       3000, kOffLine, [&] { std::ofstream(flag).put('x'); }},
      {"a command that fails at once",
       [&] { return std::make_unique<PrinterTarget>("|test -e '" + flag + "' && cat >> '" + out + "'"); }, 0, kOffLine,
       [&] { std::ofstream(flag).put('x'); }},
      {"a command that never reads", [] { return std::make_unique<PrinterTarget>("|sleep 30"); }, 0, kBusy, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(out);
    fs::remove(flag);
    std::unique_ptr<PrinterTarget> p = c.make();
    std::string text = text_of(c.fails_at + 3 * PrinterTarget::kQueueBytes);
    uint8_t status = 0;
    std::size_t taken = print_until_refused(*p, text, status);
    EXPECT_EQ(status, c.status) << p->report().reason;
    EXPECT_GE(taken, c.fails_at);
    EXPECT_LE(taken, c.fails_at + PrinterTarget::kQueueBytes);
    EXPECT_EQ(p->not_printed(), taken - c.fails_at) << "what it holds, exactly";
    if (c.fails_at == 0 && c.status != kBusy) {
      EXPECT_EQ(taken, 0u) << "the first character is refused, not taken";
    }
    if (!c.repair) {
      p->cancel();
      continue;
    }
    c.repair();
    print(*p, text.substr(taken));
    finish(*p);
    EXPECT_TRUE(read(out) == text) << "the file holds " << read(out).size() << " of " << text.size();
  }
}

// A printout that failed on a full disk goes on in its file, which it still holds; a file removed
// meanwhile (to make room) is made again for the rest, which would be lost in the removed one.
TEST_F(PrinterTargetTest, TheRestOfAFailedPrintoutGoesToAFileRemovedMeanwhileMadeAgain) {
  const std::string out = dir + "/out.txt";
  auto sink = std::make_unique<DiskOfSize>(out, 1000);
  DiskOfSize* disk = sink.get();
  PrinterTarget p(out, PrinterTarget::Kind::file, std::move(sink));
  std::string text = text_of(1000 + 2 * PrinterTarget::kQueueBytes);
  uint8_t status = 0;
  std::size_t taken = print_until_refused(p, text, status);
  ASSERT_EQ(status, kOutOfPaper);
  fs::remove(out);
  disk->free_space();
  print(p, text.substr(taken));
  finish(p);
  EXPECT_TRUE(read(out) == text.substr(1000)) << read(out).size() << " bytes";
}

// What a program is told is named when it ends, also when it only read the status (its prompt,
// then Esc) and nothing was printed.
TEST_F(PrinterTargetTest, EveryFaultToldIsNamedForTheProgramsEnd) {
  std::string locked = dir + "/locked";
  fs::create_directory(locked);
  std::ofstream(dir + "/read-only.txt").put('x');
  fs::permissions(dir + "/read-only.txt", fs::perms::owner_read);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  bool root = geteuid() == 0;  // whom no permission stops
  struct Case {
    std::string setting;
    uint8_t status;
    std::string reason;
    bool needs_permissions;
  } cases[] = {
      {dir + "/none/out.prn", kOffLine, "the folder " + dir + "/none does not exist", false},
      {dir + "/read-only.txt", kOffLine, "cannot write " + dir + "/read-only.txt: Permission denied", true},
      {"/dev/desk-no-such-printer", kOffLine, "cannot open /dev/desk-no-such-printer: No such file or directory",
       false},
      {"pdf:" + dir + "/none", kOffLine, "the folder " + dir + "/none: No such file or directory", false},
      {"pdf:" + locked, kOffLine, "cannot write into " + locked + ": Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    if (c.needs_permissions && root) continue;
    PrinterTarget p(c.setting);
    EXPECT_EQ(p.status(), c.status);
    EXPECT_EQ(p.status(), c.status);
    EXPECT_EQ(p.take_failures(), std::vector<std::string>{c.reason});
  }
  EXPECT_EQ(PrinterTarget("/dev/desk-no-such-printer").kind(), PrinterTarget::Kind::device)
      << "a printer in /dev that is not plugged in is never made as a file";
}

// Two programs printing at once to one file: the second's printer is busy while the first's
// printout holds the file, and then gets its whole printout after it.
TEST_F(PrinterTargetTest, AFileIsOneProgramsPrinterForTheLengthOfItsPrintout) {
  const std::string out = dir + "/lpt1.txt", begun = dir + "/begun";
  const std::string first = text_of(3000), second(2000, 'Z');
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrinterTarget p(out);
    print(p, first.substr(0, 1000));
    while (read(out).size() < 1000) std::this_thread::sleep_for(1ms);
    std::ofstream(begun).put('x');
    std::this_thread::sleep_for(1s);
    print(p, first.substr(1000));
    p.end_printout();
    _exit(p.settle(10'000'000) ? 0 : 1);
  }
  ASSERT_TRUE(eventually([&] { return fs::exists(begun); }));
  PrinterTarget p(out);
  EXPECT_EQ(p.write(static_cast<uint8_t>(second[0])), kReady);
  EXPECT_TRUE(eventually([&] { return p.status() == kBusy; }, 500ms)) << "busy, not failing";
  EXPECT_EQ(p.write(static_cast<uint8_t>(second[1])), kBusy | kNotTaken);
  EXPECT_NE(p.report().reason.find("another program is printing to " + out), std::string::npos) << p.report().reason;
  print(p, second.substr(1));
  finish(p);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(read(out) == first + second) << read(out).size() << " bytes";
  EXPECT_TRUE(p.take_failures().empty());
}

// A program whose printout holds the file and that hangs (stopped: a program that only pauses ends
// its printout after 5 s of nothing): the other program's printer is busy, then after the time-out
// off line, so that its own prompt comes; once the file is free its printout goes in whole.
TEST_F(PrinterTargetTest, AFileHeldByAProgramThatHangsTimesOut) {
  const std::string out = dir + "/lpt1.txt";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    PrinterTarget p(out);
    print(p, "held");
    for (;;) pause();
  }
  ASSERT_TRUE(eventually([&] { return read(out) == "held"; }));
  kill(child, SIGSTOP);
  PrinterTarget p(out);
  EXPECT_EQ(p.write('A'), kReady);
  EXPECT_TRUE(eventually([&] { return p.status() == kBusy; }, 500ms));
  ASSERT_TRUE(eventually([&] { return p.status() == (kOffLine | kTimeOut); }, 13s));
  EXPECT_EQ(p.write('B'), kOffLine | kTimeOut | kNotTaken);
  std::vector<std::string> failures = p.take_failures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "it has taken nothing for 10 s: another program is printing to " + out);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  print(p, "B");
  finish(p);
  EXPECT_EQ(read(out), "heldAB");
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
  EXPECT_TRUE(read(out) == first + "second\r\n") << "what the first command did not read went to the next one, in order";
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

// Cancelled with `every`, the printouts queued behind the one being printed go too, in one wait.
TEST_F(PrinterTargetTest, CancellingEveryPrintoutDropsThoseQueuedBehind) {
  PrinterTarget p("|head -c 2 >/dev/null; sleep 30");
  for (char c : std::string("first")) ASSERT_TRUE(eventually([&] { return !(p.write(c) & kNotTaken); }));
  p.end_printout();
  for (char c : std::string("second")) ASSERT_FALSE(p.write(c) & kNotTaken);
  ASSERT_EQ(p.report().printouts.size(), 2u);
  auto start = std::chrono::steady_clock::now();
  p.cancel(true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_TRUE(p.report().printouts.empty());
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
