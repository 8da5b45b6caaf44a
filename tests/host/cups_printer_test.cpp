// The print service's printer (`cups:QUEUE`) against a private scheduler: cupsd started by the
// test in a folder of its own (stopped by its pid), with raw queues whose device is a socket
// listener of the test. Each printout must arrive as one job, byte for byte; the queue's state
// is the printer's.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/printers/module/printout_copy.h"
#include "pc/host/printers/printer_target.h"
#include "tests/support/command_output.h"
#include "tests/support/test_folder.h"

namespace pc::host {
namespace {

namespace fs = std::filesystem;
using namespace printer_bits;
using namespace std::chrono_literals;

constexpr const char* kCupsd = "/usr/sbin/cupsd";

// A printer on a socket: every connection is one job.
class SocketPrinter {
 public:
  SocketPrinter() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    listen(fd_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~SocketPrinter() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  int port() const { return port_; }
  std::vector<std::string> jobs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_;
  }

 private:
  void serve() {
    for (;;) {
      int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      std::string job;
      char buf[65536];
      ssize_t n;
      while ((n = read(c, buf, sizeof buf)) > 0) job.append(buf, static_cast<std::size_t>(n));
      close(c);
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(job);
    }
  }
  int fd_ = -1, port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> jobs_;
};

class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kCupsd, X_OK) != 0) GTEST_SKIP() << "cupsd is not installed (the suite's package list has it)";
    folder_ = std::make_unique<test_support::TestFolder>("desk-cups");
    dir_ = folder_->root();
    chmod(dir_.c_str(), 0755);  // the scheduler's helpers run as another user
    for (const char* sub : {"spool", "cache", "state", "log"}) fs::create_directory(dir_ + "/" + sub);
    socket_ = dir_ + "/cups.sock";
    std::ofstream(dir_ + "/cupsd.conf")
        << "Listen " << socket_ << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
        << "DefaultAuthType None\n<Location />\n Order allow,deny\n Allow all\n</Location>\n"
        << "<Policy default>\n <Limit All>\n  Order allow,deny\n  Allow all\n </Limit>\n</Policy>\n";
    std::ofstream files(dir_ + "/cups-files.conf");
    files << "ServerRoot " << dir_ << "\nRequestRoot " << dir_ << "/spool\nTempDir " << dir_ << "/spool\nCacheDir "
          << dir_ << "/cache\nStateDir " << dir_ << "/state\nAccessLog " << dir_ << "/log/access_log\nErrorLog " << dir_
          << "/log/error_log\nPageLog " << dir_ << "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
          << "Sandboxing Relaxed\n";
    files.close();
    std::string device = "socket://127.0.0.1:" + std::to_string(printer_.port());
    std::ofstream(dir_ + "/printers.conf")
        << "<DefaultPrinter desk>\nDeviceURI " << device
        << "\nState Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n"
        << "<Printer stopped>\nDeviceURI " << device << "\nState Stopped\nAccepting Yes\nShared No\n</Printer>\n";
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    start_cupsd();
  }
  void TearDown() override {
    stop_cupsd(SIGTERM);
    unsetenv("CUPS_SERVER");
  }

  void start_cupsd() {
    pid_ = fork();
    if (pid_ == 0) {
      execl(kCupsd, "cupsd", "-f", "-c", (dir_ + "/cupsd.conf").c_str(), "-s", (dir_ + "/cups-files.conf").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && !fs::exists(socket_); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(socket_)) << "cupsd did not start";
  }
  // SIGKILL: the scheduler goes away at once, in the middle of whatever it does.
  void stop_cupsd(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    unlink(socket_.c_str());
  }
  std::string cups_command(const std::string& words) {
    return test_support::run_command(words + " -h '" + socket_ + "' 2>&1").out;
  }

  bool jobs_arrive(std::size_t n) {
    for (int i = 0; i < 1000 && printer_.jobs().size() < n; ++i) std::this_thread::sleep_for(10ms);
    return printer_.jobs().size() >= n;
  }
  static void print(PrinterTarget& p, const std::string& text) {
    for (char c : text) {
      int tries = 0;
      while (p.write(static_cast<uint8_t>(c)) & kNotTaken) {
        ASSERT_LT(++tries, 500) << p.report().reason;
        std::this_thread::sleep_for(10ms);
      }
    }
  }

  // Waits until the scheduler has been sent every character the target took.
  static bool all_sent(PrinterTarget& p) {
    for (int i = 0; i < 1000; ++i) {
      TargetReport r = p.report();
      if (!r.printouts.empty() && r.printouts[0].written == r.printouts[0].accepted) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // Prints from `from` until the printer refuses a character; its index.
  static std::size_t print_until_refused(PrinterTarget& p, const std::string& text, std::size_t from) {
    for (int i = 0; i < 1000 && from < text.size(); ++i) {
      while (from < text.size() && !(p.write(static_cast<uint8_t>(text[from])) & kNotTaken)) ++from;
      if (!p.report().last_error.empty()) break;
      std::this_thread::sleep_for(10ms);
    }
    return from;
  }
  static bool has_failed(PrinterTarget& p) {
    for (int i = 0; i < 1000 && p.report().last_error.empty(); ++i) std::this_thread::sleep_for(10ms);
    return !p.report().last_error.empty();
  }
  // Waits up to 30 s for the printout to be printed: a printer that failed is tried again a
  // moment after its failure, and settle says no at once until then.
  static bool printed(PrinterTarget& p) {
    for (int i = 0; i < 300; ++i) {
      if (p.settle(100'000)) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // The jobs that arrive after the first `before`, once no more come for a second.
  std::vector<std::string> new_jobs(std::size_t before) {
    jobs_arrive(before + 1);
    std::this_thread::sleep_for(1s);
    std::vector<std::string> jobs = printer_.jobs();
    return {jobs.begin() + static_cast<long>(std::min(before, jobs.size())), jobs.end()};
  }

  SocketPrinter printer_;
  std::unique_ptr<test_support::TestFolder> folder_;  // made only where cupsd is there to use it
  std::string dir_, socket_;
  pid_t pid_ = -1;
};

TEST_F(CupsPrinterTest, EachPrintoutIsOneRawJob) {
  PrinterTarget p("cups:desk");
  EXPECT_EQ(p.kind(), PrinterTarget::Kind::cups);
  std::string first;
  for (int i = 0; i < 256; ++i) first += static_cast<char>(i);  // raw: every byte as it is
  first += std::string(100'000, 'x') + "\f";
  print(p, first);
  p.end_printout();
  ASSERT_TRUE(p.settle(20'000'000)) << p.report().reason;
  print(p, "second printout\r\n\f");
  p.end_printout();
  ASSERT_TRUE(p.settle(20'000'000)) << p.report().reason;
  ASSERT_TRUE(jobs_arrive(2));
  std::vector<std::string> jobs = printer_.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(jobs[0] == first) << "first job: " << jobs[0].size() << " bytes of " << first.size();
  EXPECT_EQ(jobs[1], "second printout\r\n\f");
  EXPECT_TRUE(p.take_failures().empty());
}

TEST_F(CupsPrinterTest, TheDefaultDestinationPrintsToo) {
  PrinterTarget p("cups:");
  print(p, "to the default\f");
  p.end_printout();
  ASSERT_TRUE(p.settle(20'000'000)) << p.report().reason;
  ASSERT_TRUE(jobs_arrive(1));
  EXPECT_EQ(printer_.jobs()[0], "to the default\f");
}

TEST_F(CupsPrinterTest, StoppedOrMissingQueuesAreOffLineWithTheReason) {
  struct Case {
    const char* setting;
    const char* says;
  } cases[] = {{"cups:stopped", "the queue stopped is stopped"}, {"cups:nosuch", "no queue nosuch"}};
  for (const Case& c : cases) {
    PrinterTarget p(c.setting);
    p.status();  // the writer asks the queue's state
    for (int i = 0; i < 300 && p.status() != kOffLine; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(p.status(), kOffLine) << c.setting;
    EXPECT_EQ(p.write('x') & kNotTaken, kNotTaken) << c.setting;
    EXPECT_NE(p.report().reason.find(c.says), std::string::npos) << p.report().reason;
  }
}

// Larger than the copy of a printout that the sink keeps in memory, so that a resent printout
// comes from its copy on disk.
std::string long_printout() {
  std::string text;
  for (int line = 0; text.size() <= PrintoutCopy::kMemoryBytes; ++line)
    text += "line " + std::to_string(line) + " of the printout\r\n";
  return text + "\f";
}

// A scheduler that goes away while a printout's job is sent, or as it ends: once it is back, the
// printout is printed whole as one job, and the job that failed is cancelled, never printed in part.
TEST_F(CupsPrinterTest, APrintoutWhoseSchedulerGoesAwayIsPrintedWholeAsOneJobOnceItIsBack) {
  const std::string text = long_printout();
  for (bool at_end : {false, true}) {
    SCOPED_TRACE(at_end ? "as the printout ends" : "in the middle of the printout");
    std::size_t before = printer_.jobs().size();
    PrinterTarget p("cups:desk");
    std::size_t at = at_end ? text.size() : text.size() / 2;
    print(p, text.substr(0, at));
    ASSERT_TRUE(all_sent(p));
    stop_cupsd(SIGKILL);
    if (at_end) p.end_printout();
    else at = print_until_refused(p, text, at);
    ASSERT_TRUE(has_failed(p));
    start_cupsd();
    print(p, text.substr(at));
    p.end_printout();
    ASSERT_TRUE(printed(p)) << p.report().reason;
    std::vector<std::string> jobs = new_jobs(before);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0] == text) << "the job: " << jobs[0].size() << " bytes of " << text.size();
    EXPECT_EQ(cups_command("lpstat -o"), "") << "no job left to print";
    EXPECT_EQ(p.not_printed(), 0u);
    std::vector<PrintoutEnd> ends = p.take_ended_printouts();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].whole) << ends[0].reason;
  }
}

// A scheduler that never comes back: every character of the printout is counted as not printed.
TEST_F(CupsPrinterTest, APrintoutWhoseSchedulerNeverComesBackIsNotPrintedAtAll) {
  const std::string text(20'000, 'x');
  PrinterTarget p("cups:desk");
  print(p, text.substr(0, 10'000));
  ASSERT_TRUE(all_sent(p));
  stop_cupsd(SIGKILL);
  std::size_t taken = print_until_refused(p, text, 10'000);
  p.end_printout();
  EXPECT_FALSE(p.settle(2'000'000));
  EXPECT_EQ(p.not_printed(), taken);
  std::vector<std::string> failures = p.take_failures();
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures[0].find("sending the printout to desk failed"), std::string::npos) << failures[0];
}

// A queue stopped, or made to refuse jobs, while a printout's job is sent: once it is started
// again, the printout is printed whole as one job.
TEST_F(CupsPrinterTest, AQueueStoppedInTheMiddleOfAPrintoutPrintsItWholeOnceStarted) {
  struct Case {
    const char* stop;
    const char* start;
  } cases[] = {{"/usr/sbin/cupsdisable", "/usr/sbin/cupsenable"}, {"/usr/sbin/cupsreject", "/usr/sbin/cupsaccept"}};
  const std::string text(50'000, 'y');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    if (access(c.stop, X_OK) != 0) GTEST_SKIP() << c.stop << " is not installed";
    std::size_t before = printer_.jobs().size();
    PrinterTarget p("cups:desk");
    print(p, text.substr(0, 20'000));
    ASSERT_TRUE(all_sent(p));
    EXPECT_EQ(cups_command(std::string(c.stop) + " desk"), "");
    print(p, text.substr(20'000));
    p.end_printout();
    p.settle(5'000'000);
    EXPECT_EQ(cups_command(std::string(c.start) + " desk"), "");
    ASSERT_TRUE(p.settle(30'000'000)) << p.report().reason;
    std::vector<std::string> jobs = new_jobs(before);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0] == text) << "the job: " << jobs[0].size() << " bytes of " << text.size();
  }
}

// The print service's own command as a `|command` printer: a queue that is not there is
// reported with lp's words, and one that is gets each printout as a job.
TEST_F(CupsPrinterTest, LpAsACommandPrinterReportsAMissingQueue) {
  if (access("/usr/bin/lp", X_OK) != 0) GTEST_SKIP() << "lp is not installed (the suite's package list has it)";
  PrinterTarget missing("|lp -s -d nosuch -o raw");
  // lp may refuse before it has read the printout (a character is then refused, off line) or
  // after: either way its exit status and its words are reported.
  for (char c : std::string("lost\f"))
    if (missing.write(static_cast<uint8_t>(c)) & kNotTaken) break;
  missing.end_printout();
  missing.settle(20'000'000);
  std::vector<std::string> failures = missing.take_failures();
  ASSERT_FALSE(failures.empty());
  // "... exit status 1: lp: ..." or "the command ended before it had read the whole printout
  // (exit status 1): lp: ...".
  auto says_why = [](const std::string& f) {
    return f.find("exit status 1") != std::string::npos && f.find("lp: ") != std::string::npos;
  };
  EXPECT_TRUE(std::any_of(failures.begin(), failures.end(), says_why)) << failures[0];

  PrinterTarget lp("|lp -s -d desk -o raw");
  print(lp, "through lp\f");
  lp.end_printout();
  ASSERT_TRUE(lp.settle(20'000'000)) << lp.report().reason;
  EXPECT_TRUE(lp.take_failures().empty());
  ASSERT_TRUE(jobs_arrive(1));
  EXPECT_EQ(printer_.jobs()[0], "through lp\f");
}

// The virtual printer in front of a queue (`cups-pdf:`): the rendered PDF is the job.
std::string pdf_text(const std::string& pdf, const std::string& folder) {
  std::string path = folder + "/job.pdf";
  std::ofstream(path, std::ios::binary) << pdf;
  return test_support::run_command(std::string("'") + PDFTOTEXT + "' -layout '" + path + "' -").out;
}

TEST_F(CupsPrinterTest, RenderedPrintoutsAreOnePdfJobEach) {
  for (const char* setting : {"cups-pdf:desk", "cups-pdf:"}) {
    PrinterTarget p(setting);
    EXPECT_EQ(p.kind(), PrinterTarget::Kind::cups_pdf);
    print(p, "\x1B@Phone Directory\r\n\r\n\xDA\xC4\xC4\xBF \x0F" "condensed\x12\r\n\x0C");
    p.end_printout();
    ASSERT_TRUE(p.settle(20'000'000)) << p.report().reason;
    EXPECT_TRUE(p.take_failures().empty());
  }
  ASSERT_TRUE(jobs_arrive(2));
  for (const std::string& job : printer_.jobs()) {
    EXPECT_EQ(job.rfind("%PDF-", 0), 0u) << "the job is the rendered PDF, not the printer's bytes";
    std::string text = pdf_text(job, dir_);
    EXPECT_NE(text.find("Phone Directory"), std::string::npos) << text;
    EXPECT_NE(text.find("\u250C\u2500\u2500\u2510 condensed"), std::string::npos) << text;
    EXPECT_EQ(text.find("\x1B"), std::string::npos) << "no control code prints";
  }
}

TEST_F(CupsPrinterTest, RenderedPrinterOnAStoppedQueueIsOffLine) {
  PrinterTarget p("cups-pdf:stopped");
  p.status();
  for (int i = 0; i < 300 && p.status() != kOffLine; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(p.status(), kOffLine);
  EXPECT_NE(p.report().reason.find("the queue stopped is stopped"), std::string::npos) << p.report().reason;
}

}  // namespace
}  // namespace pc::host
