// dkcfg in tmux: the sample organizer file edited, saved and compared byte by byte, also at the
// end of a 5 GB file and named by its Linux path; Esc writes nothing; the title waits two seconds
// without -q; a running copy configures itself; words that are no Linux path keep their meaning.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/support/tmux_session.h"

namespace {

using desk::e2e::read_file;
using desk::e2e::shell_quote;
using desk::e2e::TmuxSession;
namespace fs = std::filesystem;

constexpr std::size_t kTimeFormat = 0x164, kSound = 0x165;

std::string script(const std::string& dir, const std::string& program, const std::string& args) {
  return "cd " + shell_quote(dir) + " && " + program + " " + args + "\necho EXIT=$?\nexec sleep 600";
}

// Where the sample keeps its block: its one signature.
std::size_t block_at(const std::string& file) { return file.find(std::string("ZTQ") + "DK"); }

// A folder of the session's own with a copy of the sample and the help file.
struct Sample {
  explicit Sample(TmuxSession& t) : dir(t.dir() + "/work") {
    fs::create_directories(dir);
    fs::copy_file(DKCFG_SAMPLE, dir + "/DK.EXE");
    fs::copy_file(DKCFG_HELP, dir + "/DKCFG.HLP");
  }
  std::string dir;
};

// On the first menu, the 24-hour time format, then F10 to save and end.
void set_24_hours_and_save(TmuxSession& run, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  ASSERT_TRUE(run.wait_for_text("Datebook Keeper Profile Menu", limit)) << run.screen();
  run.send_keys("Down");
  run.send_text("2");
  ASSERT_TRUE(run.wait_for_text("[24 hour]")) << run.screen();
  run.send_keys("F10");
  ASSERT_TRUE(run.wait_for_text("EXIT=0", limit)) << run.screen();
}

TEST(DkcfgOnTerminal, EditsAndSavesTheSampleChangingOnlyTheBlock) {
  TmuxSession t("exec sleep 600");
  Sample s(t);
  std::string before = read_file(s.dir + "/DK.EXE");
  TmuxSession run(script(s.dir, shell_quote(DKCFG_PROGRAM), "-q DK.EXE"));
  set_24_hours_and_save(run);
  std::string after = read_file(s.dir + "/DK.EXE");
  std::size_t at = block_at(before);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(after.size(), before.size());
  std::string expect = before;
  expect[at + kTimeFormat] = '2';
  EXPECT_TRUE(after == expect) << "only the time format byte of the block changed";
}

// A program file of 5 GB (sparse: only the copies take disk) holding the sample at its start and
// again at its end, past DOS's 4 GB: the copy at the end is the one edited and saved, and nothing
// else in the file changes.
TEST(DkcfgOnTerminal, EditsTheBlockOfAProgramFileOfFiveGigabytes) {
  TmuxSession t("exec sleep 600");
  Sample s(t);
  const std::string sample = read_file(s.dir + "/DK.EXE"), big = s.dir + "/BIG.EXE";
  const std::uint64_t size = 5ull << 30, tail = size - sample.size();
  {
    std::ofstream out(big, std::ios::binary);
    out << sample;
    out.seekp(static_cast<std::streamoff>(tail));
    out << sample;
  }
  TmuxSession run(script(s.dir, shell_quote(DKCFG_PROGRAM), "-q BIG.EXE"));
  set_24_hours_and_save(run, std::chrono::seconds(30));

  ASSERT_EQ(fs::file_size(big), size);
  auto bytes_at = [&](std::uint64_t at, std::size_t n) {
    std::ifstream in(big, std::ios::binary);
    std::string out(n, '\0');
    in.seekg(static_cast<std::streamoff>(at));
    in.read(out.data(), static_cast<std::streamsize>(n));
    return out;
  };
  std::string edited = sample;
  edited[block_at(sample) + kTimeFormat] = '2';
  EXPECT_TRUE(bytes_at(tail, sample.size()) == edited) << "only the time format byte of the last block changed";
  EXPECT_TRUE(bytes_at(0, sample.size()) == sample) << "the copy at the start stays";
  const std::uint64_t zeros[] = {sample.size(), 0xFFFFFFFFull - 4096, tail - 4096};
  for (std::uint64_t at : zeros) EXPECT_EQ(bytes_at(at, 4096), std::string(4096, '\0')) << "at " << at;
}

TEST(DkcfgOnTerminal, EscWritesNothing) {
  TmuxSession t("exec sleep 600");
  Sample s(t);
  std::string before = read_file(s.dir + "/DK.EXE");
  TmuxSession run(script(s.dir, shell_quote(DKCFG_PROGRAM), "-q DK.EXE"));
  ASSERT_TRUE(run.wait_for_text("Datebook Keeper Profile Menu")) << run.screen();
  run.send_text("2");
  run.send_keys("PgDn");
  ASSERT_TRUE(run.wait_for_text("Initial view mode")) << run.screen();
  run.send_keys("Escape");
  ASSERT_TRUE(run.wait_for_text("EXIT=0")) << run.screen();
  EXPECT_TRUE(read_file(s.dir + "/DK.EXE") == before);
}

TEST(DkcfgOnTerminal, TheTitleWaitsTwoSecondsWithoutQuickMode) {
  TmuxSession t("exec sleep 600");
  Sample s(t);
  auto start = std::chrono::steady_clock::now();
  TmuxSession run(script(s.dir, shell_quote(DKCFG_PROGRAM), "DK.EXE"));
  ASSERT_TRUE(run.wait_for_text("Datebook Keeper Profile")) << run.screen();  // the title box
  ASSERT_TRUE(run.wait_for_text("Date format", std::chrono::milliseconds(6000))) << run.screen();
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  run.send_keys("Escape");
  ASSERT_TRUE(run.wait_for_text("EXIT=0")) << run.screen();
}

TEST(DkcfgOnTerminal, ARunningCopyConfiguresItself) {
  TmuxSession t("exec sleep 600");
  std::string dir = t.dir() + "/bin";
  fs::create_directories(dir);
  fs::copy_file(DKCFG_PROGRAM, dir + "/dkcfg");
  std::string before = read_file(dir + "/dkcfg");
  std::size_t at = block_at(before);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(before.find(std::string("ZTQ") + "DK", at + 1), std::string::npos) << "the signature is there once";
  struct stat old_stat{};
  ASSERT_EQ(stat((dir + "/dkcfg").c_str(), &old_stat), 0);

  {
    TmuxSession run(script(dir, "./dkcfg", "-q dkcfg"));
    ASSERT_TRUE(run.wait_for_text("DKCFG Profile Menu")) << run.screen();
    run.send_text("n");  // no sound
    ASSERT_TRUE(run.wait_for_text("[No ]")) << run.screen();
    run.send_keys("F10");
    ASSERT_TRUE(run.wait_for_text("EXIT=0")) << run.screen();
  }
  std::string after = read_file(dir + "/dkcfg");
  std::string expect = before;
  expect[at + kSound] = 0;
  EXPECT_TRUE(after == expect) << "only the sound byte of the own block changed";
  struct stat new_stat{};
  ASSERT_EQ(stat((dir + "/dkcfg").c_str(), &new_stat), 0);
  EXPECT_EQ(new_stat.st_mode, old_stat.st_mode);
  EXPECT_EQ(new_stat.st_uid, old_stat.st_uid);

  TmuxSession again(script(dir, "./dkcfg", "-q dkcfg"));
  ASSERT_TRUE(again.wait_for_text("[No ]")) << again.screen();  // the next run has the new setting
  again.send_keys("Escape");
  ASSERT_TRUE(again.wait_for_text("EXIT=0")) << again.screen();
}

// A sparse program file of 2 GB without a block: the search skips its holes and answers at once,
// below the title that was drawn before it began.
TEST(DkcfgOnTerminal, ALargeSparseProgramFileIsSearchedAtOnceBelowTheTitle) {
  TmuxSession t("exec sleep 600");
  std::string dir = t.dir() + "/big";
  fs::create_directories(dir);
  std::ofstream(fs::path(dir) / "BIG.EXE").close();
  fs::resize_file(fs::path(dir) / "BIG.EXE", std::uintmax_t{2} << 30);  // sparse: no disk taken
  TmuxSession run(script(dir, shell_quote(DKCFG_PROGRAM), "-q BIG.EXE"));
  ASSERT_TRUE(run.wait_for_text("EXIT=18", std::chrono::seconds(10))) << run.screen();
  std::string shown = run.screen();
  std::size_t title = shown.find("Datebook Keeper Profile"), answer = shown.find("Cannot find configuration data");
  ASSERT_NE(title, std::string::npos) << shown;
  EXPECT_LT(title, answer) << shown;
}

// The program file named by a relative Linux path through a folder DOS cannot name: it opens,
// and F10 saves into that file.
TEST(DkcfgOnTerminal, EditsAFileNamedByItsLinuxPath) {
  TmuxSession t("exec sleep 600");
  Sample s(t);
  const std::string file = t.dir() + "/my files/DK.EXE";
  fs::create_directories(t.dir() + "/my files");
  fs::copy_file(DKCFG_SAMPLE, file);
  std::string before = read_file(file);
  TmuxSession run(script(s.dir, shell_quote(DKCFG_PROGRAM), "-q '../my files/DK.EXE'"));
  set_24_hours_and_save(run);
  std::string expect = before;
  expect[block_at(before) + kTimeFormat] = '2';
  EXPECT_TRUE(read_file(file) == expect) << "only the time format byte of the block changed";
  EXPECT_TRUE(read_file(s.dir + "/DK.EXE") == before) << "the file of the current folder stays";
}

// Words that name nothing on the host are read as on DOS: a switch, or a leading '/' that is one.
TEST(DkcfgOnTerminal, WordsThatAreNoLinuxPathKeepTheirMeaning) {
  TmuxSession t("exec sleep 600");
  Sample s(t);
  const struct {
    std::string words, shown, exit;
  } cases[] = {
      {"/q", "DKCFG is a program to configure Datebook Keeper programs.", "EXIT=4"},  // options alone
      {shell_quote(s.dir + "/NOPE/DK.EXE"), "DKCFG: unknown option: " + s.dir.substr(1, 1), "EXIT=16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    TmuxSession run(script(s.dir, shell_quote(DKCFG_PROGRAM), c.words));
    ASSERT_TRUE(run.wait_for_text(c.exit)) << run.screen();
    EXPECT_NE(run.screen().find(c.shown), std::string::npos) << run.screen();
  }
}

}  // namespace
