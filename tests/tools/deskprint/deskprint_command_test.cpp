// The deskprint command: its output file and paper, and its errors, which go to standard error
// with a non-zero exit and leave no file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

class DeskprintCommand : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& bytes) { folder_.put(name, bytes); }
  std::string read(const std::string& name) { return folder_.get(name); }
  bool exists(const std::string& name) { return folder_.has(name); }
  // Runs deskprint in the test's folder (`env` before it); its output in "out", errors in "err".
  int deskprint(const std::string& args, const std::string& env = "") {
    std::string command = "cd '" + folder_.root() + "' && env -u DESK_PAPER " + env + " '" DESKPRINT "' " + args +
                          " >out 2>err";
    return WEXITSTATUS(std::system(command.c_str()));
  }
  // A line of pdfinfo's report on the file ("Pages", "Page size").
  std::string info(const std::string& pdf, const std::string& field) {
    std::string command = "'" PDFINFO "' '" + folder_.at(pdf).string() + "' >'" + folder_.at("info").string() +
                          "' 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << read("info");
    std::istringstream in(read("info"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind(field + ":", 0) == 0) return line.substr(line.find_first_not_of(' ', field.size() + 1));
    return "";
  }
  // deskprint started with `args` and its standard output on `out_fd` (-1: the folder's "out"),
  // its errors in "err", and the ending signals at their defaults whatever the test inherited.
  pid_t start(std::vector<std::string> args, int out_fd = -1) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&files, out_fd, 1);
    else posix_spawn_file_actions_addopen(&files, 1, folder_.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, folder_.at("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    args.insert(args.begin(), DESKPRINT);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, DESKPRINT, &files, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    return pid;
  }
  // The names in the folder that begin with ".deskprint-": deskprint's unfinished PDFs.
  std::vector<std::string> unfinished() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.root()))
      if (entry.path().filename().string().rfind(".deskprint-", 0) == 0) names.push_back(entry.path().filename());
    return names;
  }
  test_support::TestFolder folder_{"deskprint-test"};
};

TEST_F(DeskprintCommand, WrongCommandLinesExitWithTwo) {
  write("a.prn", "A\r\n");
  struct Case {
    const char* args;
    const char* env;
    const char* error;
  };
  const Case cases[] = {
      {"", "", "deskprint: no stream named\n"},
      {"-x a.prn", "", "deskprint: unknown option -x\n"},
      {"a.prn b.prn", "", "deskprint: one stream at a time\n"},
      {"a.prn -o", "", "deskprint: -o needs OUT.pdf\n"},
      {"a.prn -o ''", "", "deskprint: -o needs the name of the PDF file\n"},
      {"a.prn -o x.pdf -o y.pdf", "", "deskprint: -o is given twice\n"},
      {"a.prn", "DESK_PAPER=legal", "deskprint: DESK_PAPER is \"legal\"; it must be a4 or letter\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deskprint(c.args, c.env), 2) << c.args;
    std::string err = read("err");
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.error) << c.args;
    EXPECT_EQ(read("out"), "") << c.args;
  }
  EXPECT_FALSE(exists("a.pdf"));
}

TEST_F(DeskprintCommand, WritesTheStreamsNameWithPdfOnTheChosenPaper) {
  const std::string two_pages = "First\r\n\x0CSecond\r\n\x0C";
  fs::create_directories(folder_.at("old.prints"));
  write("LPT1.PRN", two_pages);
  write("old.prints/stream", two_pages);
  struct Case {
    const char* args;
    const char* env;
    const char* pdf;
    const char* size;
  };
  const Case cases[] = {
      {"LPT1.PRN", "DESK_PAPER=a4", "LPT1.pdf", "595.276 x 841.89 pts (A4)"},
      {"old.prints/stream", "DESK_PAPER=letter", "old.prints/stream.pdf", "612 x 792 pts (letter)"},
      {"LPT1.PRN -o other.pdf", "DESK_PAPER=LETTER", "other.pdf", "612 x 792 pts (letter)"},
      {"-onext.pdf LPT1.PRN", "LC_ALL=C", "next.pdf", "595.276 x 841.89 pts (A4)"},
      {"-- LPT1.PRN", "", "LPT1.pdf", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deskprint(c.args, c.env), 0) << c.args << ": " << read("err");
    EXPECT_EQ(read("err"), "") << c.args;
    EXPECT_EQ(info(c.pdf, "Pages"), "2") << c.args;
    if (*c.size) {
      EXPECT_EQ(info(c.pdf, "Page size"), c.size) << c.args;
    }
  }
}

TEST_F(DeskprintCommand, FailuresSayWhyAndLeaveNoFile) {
  write("empty.prn", "\x1B@\r\n");
  write("print.pdf", "A\r\n");
  write("kept.pdf", "the old PDF");
  write("a.prn", "A\r\n");
  struct Case {
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"nothing.prn", "deskprint: nothing.prn: No such file or directory\n"},
      {"empty.prn", "deskprint: empty.prn: nothing in it prints on paper\n"},
      {"empty.prn -o kept.pdf", "deskprint: empty.prn: nothing in it prints on paper\n"},
      {"print.pdf", "deskprint: print.pdf is the stream itself; name another file with -o\n"},
      {"a.prn -o ./a.prn", "deskprint: ./a.prn is the stream itself; name another file with -o\n"},
      {"a.prn -o no/such/folder.pdf", "deskprint: no/such/folder.pdf: No such file or directory\n"},
      {"a.prn -o /dev/full", "deskprint: /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deskprint(c.args), 1) << c.args;
    EXPECT_EQ(read("err"), c.error) << c.args;
  }
  EXPECT_FALSE(exists("empty.pdf"));
  EXPECT_EQ(read("kept.pdf"), "the old PDF") << "an output is replaced only by a whole PDF";
  EXPECT_EQ(read("print.pdf"), "A\r\n");
  EXPECT_EQ(read("a.prn"), "A\r\n");
  EXPECT_EQ(unfinished(), std::vector<std::string>{}) << "no temporary file left";
}

// "-" is standard input as the stream and standard output as the PDF, which is also where the
// PDF of standard input goes by default; no file named "-" is made.
TEST_F(DeskprintCommand, DashIsStandardInputAndOutput) {
  write("two.prn", "First\r\n\x0CSecond\r\n\x0C");
  struct Case {
    const char* args;
    const char* pdf;
  };
  const Case cases[] = {
      {"- -o piped.pdf <two.prn", "piped.pdf"},
      {"two.prn -o -", "out"},
      {"- <two.prn", "out"},
      {"-o - -- - <two.prn", "out"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deskprint(c.args), 0) << c.args << ": " << read("err");
    EXPECT_EQ(read("err"), "") << c.args;
    EXPECT_EQ(info(c.pdf, "Pages"), "2") << c.args;
    EXPECT_FALSE(exists("-")) << c.args;
  }
  EXPECT_EQ(unfinished(), std::vector<std::string>{});
}

// Standard output that is the stream itself would grow as long as it is read; a terminal is no
// place for a PDF.
TEST_F(DeskprintCommand, StandardOutputThatCannotTakeThePdf) {
  write("a.prn", "A\r\n");
  std::string command = "cd '" + folder_.root() + "' && '" DESKPRINT "' - -o - <a.prn >>a.prn 2>err";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
  EXPECT_EQ(read("err"), "deskprint: - is the stream itself; name another file with -o\n");
  EXPECT_EQ(read("a.prn"), "A\r\n");

  int terminal = -1, side = -1;
  ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
  pid_t pid = start({folder_.at("a.prn").string(), "-o", "-"}, side);
  close(side);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(read("err"), "deskprint: a PDF is not for the terminal; name a file with -o\n");
}

// A stream that never ends (a FIFO kept open, /dev/urandom) ended by a signal leaves no
// unfinished PDF, and deskprint ends as the signal ends a program.
TEST_F(DeskprintCommand, ASignalRemovesTheUnfinishedPdf) {
  const std::string fifo = folder_.at("IN").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    pid_t pid = start({fifo, "-o", folder_.at("out.pdf").string()});
    ASSERT_GT(pid, 0);
    // The writer's end opens once deskprint reads; then a page and more to come.
    int writer = -1;
    for (int i = 0; i < 1000 && writer < 0; ++i) {
      writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(writer, 0) << read("err");
    std::string page = std::string(4000, 'A') + "\r\n\x0C";
    EXPECT_EQ(::write(writer, page.data(), page.size()), static_cast<ssize_t>(page.size()));
    for (int i = 0; i < 1000 && unfinished().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(unfinished().size(), 1u) << "deskprint writes its PDF under a temporary name";

    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(unfinished(), std::vector<std::string>{});
    EXPECT_FALSE(exists("out.pdf"));
    EXPECT_EQ(read("err"), "");
  }
}

}  // namespace
