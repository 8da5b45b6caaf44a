// The virtual printer as a printer target (`pdf:FOLDER`): each printout one PDF file in the
// folder, named by the date and time it began and the printer, never over another file; nothing
// printed, no file; a missing folder is a printer that is off line, and prints once it is there;
// a folder that goes away fails the printout with the reason.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "pc/host/printers/printer_target.h"
#include "tests/support/command_output.h"
#include "tests/support/test_folder.h"

namespace pc::host {
namespace {

namespace fs = std::filesystem;
using namespace printer_bits;
using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& ok) {
  for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
    if (ok()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return ok();
}

class PdfPrinterTest : public ::testing::Test {
 protected:
  static void print(PrinterTarget& p, const std::string& text) {
    for (char c : text)
      ASSERT_TRUE(eventually([&] { return !(p.write(static_cast<uint8_t>(c)) & kNotTaken); })) << p.report().reason;
  }
  static void finish(PrinterTarget& p) {
    p.end_printout();
    ASSERT_TRUE(p.settle(10'000'000)) << p.report().reason;
  }
  // The files of the folder, by name.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder_.root()))
      out[e.path().filename().string()] = folder_.get(e.path().filename().string());
    return out;
  }
  // The text of a PDF in the folder, as pdftotext reads it.
  std::string text_of(const std::string& pdf) const {
    return test_support::run_command(std::string("'") + PDFTOTEXT + "' '" + folder_.at(pdf).string() + "' -").out;
  }
  static std::string name_at(std::time_t t, const std::string& printer) {
    char stamp[32];
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    return std::string(stamp) + "_" + printer;
  }
  test_support::TestFolder folder_{"pdf-printer-test"};
};

TEST_F(PdfPrinterTest, EachPrintoutIsOnePdfNamedByItsTimeAndPrinter) {
  PrinterTarget p("pdf:" + folder_.root(), false, "LPT2", dot_matrix::kLetter);
  EXPECT_EQ(p.kind(), PrinterTarget::Kind::pdf);
  EXPECT_EQ(p.status(), kReady);
  print(p, "First printout\r\n\x0C");
  finish(p);
  print(p, "Second, page one\x0CSecond, page two\r\n\x0C");
  finish(p);

  std::map<std::string, std::string> got = files();
  ASSERT_EQ(got.size(), 2u) << "one file a printout, nothing else left in the folder";
  const std::regex name(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_LPT2(-2)?\.pdf)");
  int with_one = 0, with_two = 0;
  for (const auto& [file, bytes] : got) {
    EXPECT_TRUE(std::regex_match(file, name)) << file;
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u) << file;
    std::string text = text_of(file);
    if (text.find("First printout") != std::string::npos) ++with_one;
    if (text.find("Second, page one") != std::string::npos && text.find("Second, page two") != std::string::npos)
      ++with_two;
    EXPECT_NE(bytes.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos) << "Letter, as asked";
  }
  EXPECT_EQ(with_one, 1);
  EXPECT_EQ(with_two, 1);
}

TEST_F(PdfPrinterTest, APrintoutNeverReplacesAFile) {
  // Every name the printout may take in the next seconds is there already.
  std::time_t now = std::time(nullptr);
  for (int s = 0; s < 10; ++s) folder_.put(name_at(now + s, "LPT1") + ".pdf", "kept");
  PrinterTarget p("pdf:" + folder_.root());
  print(p, "New\r\n\x0C");
  finish(p);
  std::map<std::string, std::string> got = files();
  ASSERT_EQ(got.size(), 11u);
  int kept = 0, new_ones = 0;
  for (const auto& [file, bytes] : got) {
    if (bytes == "kept") ++kept;
    else if (bytes.rfind("%PDF-", 0) == 0 && file.size() > 6 && file.substr(file.size() - 6) == "-2.pdf") ++new_ones;
  }
  EXPECT_EQ(kept, 10);
  EXPECT_EQ(new_ones, 1) << "the printout takes the name with -2";
}

TEST_F(PdfPrinterTest, NothingPrintedMakesNoFile) {
  PrinterTarget p("pdf:" + folder_.root());
  print(p, "\x1B@\x1BW1\r\n");
  finish(p);
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(p.take_failures().empty());
}

TEST_F(PdfPrinterTest, AMissingFolderIsOffLineUntilItIsThere) {
  std::string later = folder_.at("later").string();
  PrinterTarget p("pdf:" + later);
  EXPECT_EQ(p.status(), kOffLine);
  EXPECT_EQ(p.report().reason, "the folder " + later + ": No such file or directory");
  EXPECT_EQ(p.write('x') & kNotTaken, kNotTaken);
  fs::create_directory(later);
  ASSERT_TRUE(eventually([&] { return p.status() == kReady; }));
  print(p, "Now\r\n");
  finish(p);
  EXPECT_EQ(std::distance(fs::directory_iterator(later), fs::directory_iterator()), 1);
}

// A failure of the job itself, past every probe, reaches the reasons the program and `splc status`
// report.
TEST_F(PdfPrinterTest, AFolderGoneDuringAPrintoutFailsItWithTheReason) {
  std::string gone = folder_.at("gone").string();
  fs::create_directory(gone);
  PrinterTarget p("pdf:" + gone);
  print(p, "Lost\r\n");
  ASSERT_TRUE(eventually([&] {
    TargetReport r = p.report();
    return r.printouts.size() == 1 && r.printouts[0].written == r.printouts[0].accepted;
  }));
  fs::remove_all(gone);
  p.end_printout();
  std::vector<std::string> failures;
  ASSERT_TRUE(eventually([&] { return !(failures = p.take_failures()).empty(); }));
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("printout 1: cannot name the printout " + gone + "/", 0), 0u) << failures[0];
  EXPECT_NE(failures[0].find(": No such file or directory (6 characters not printed)"), std::string::npos)
      << failures[0];
  EXPECT_EQ(p.report().last_error, failures[0]);
}

// A disk that fills in the middle of a printout (here: the limit of a file's size, in a process of
// its own): the printer is off line, and once there is room again the printout is one PDF with
// every page, the ones rendered before the failure too.
TEST_F(PdfPrinterTest, APrintoutWhoseDiskFillsIsPrintedWholeOnceThereIsRoom) {
  std::string text;
  for (int page = 1; page <= 40; ++page) {
    for (int line = 1; line <= 20; ++line)
      text += "page" + std::to_string(page) + "line" + std::to_string(line) + "\r\n";
    text += "\f";
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit room{};
    getrlimit(RLIMIT_FSIZE, &room);
    rlimit full = room;
    full.rlim_cur = 8192;
    setrlimit(RLIMIT_FSIZE, &full);
    PrinterTarget p("pdf:" + folder_.root());
    bool failed = false;
    for (std::size_t i = 0; i < text.size();) {
      if (!(p.write(static_cast<uint8_t>(text[i])) & kNotTaken)) {
        ++i;
      } else if (p.status() & kIoError) {
        if (!failed && p.not_printed() != i) _exit(3);  // none of the printout is on paper yet
        failed = failed || setrlimit(RLIMIT_FSIZE, &room) == 0;
        std::this_thread::sleep_for(10ms);
      }
    }
    p.end_printout();
    bool printed = p.settle(30'000'000);
    _exit(!failed ? 2 : printed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "the disk never filled";
  EXPECT_NE(WEXITSTATUS(status), 3) << "every character taken counts as not printed while the PDF is not made";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::map<std::string, std::string> pdfs = files();
  ASSERT_EQ(pdfs.size(), 1u) << "one printout, one file";
  std::string printed = text_of(pdfs.begin()->first);
  EXPECT_NE(printed.find("page1line1\n"), std::string::npos) << printed.substr(0, 200);
  EXPECT_NE(printed.find("page40line20\n"), std::string::npos);
}

}  // namespace
}  // namespace pc::host
