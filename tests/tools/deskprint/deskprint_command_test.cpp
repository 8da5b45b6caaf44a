// The deskprint command: its output file and paper, its usage and version, and its errors, which
// go to standard error with a non-zero exit and leave no file behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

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
  test_support::TestFolder folder_{"deskprint-test"};
};

TEST_F(DeskprintCommand, UsageAndVersion) {
  EXPECT_EQ(deskprint("--help"), 0);
  EXPECT_EQ(read("out").rfind("usage: deskprint STREAM [-o OUT.pdf]\n", 0), 0u) << read("out");
  EXPECT_EQ(read("err"), "");
  EXPECT_EQ(deskprint("--version"), 0);
  EXPECT_EQ(read("out"), "deskprint " DESK_VERSION "\n");
}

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
      {"a.prn -o", "", "deskprint: -o needs the name of the PDF file\n"},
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
  for (const auto& entry : fs::directory_iterator(folder_.root()))
    EXPECT_NE(entry.path().filename().string().rfind(".deskprint-", 0), 0u) << "no temporary file left";
}

}  // namespace
