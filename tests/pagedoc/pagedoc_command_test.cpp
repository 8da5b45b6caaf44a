// The pagedoc command: its files, its report of problems with their lines, and its exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the built pagedoc program as a separate process on sources written to a test folder, then
// checks its exit code, its two output streams and the files it leaves. A test puts a source in
// place with write, runs pagedoc and gets the results back with read. Every run overwrites
// "output" and "errors", so a test has to read them before it runs the command again.
class PagedocCommand : public ::testing::Test {
 protected:
  PagedocCommand() { fs::create_directories(folder_.at("out")); }
  void write(const std::string& name, const std::string& text) { folder_.put(name, text); }
  std::string read(const std::string& name) { return folder_.get(name); }
  // Runs pagedoc with the arguments in the test's folder; its error output lands in "errors".
  int pagedoc(const std::string& args) {
    // The arguments go to the shell unquoted, so it splits them, and a test can pass a blank with
    // quotes of its own, as 'a b' below. PAGEDOC is a macro for a string literal, which joins its
    // neighbours.
    std::string command = "cd '" + folder_.root() + "' && '" PAGEDOC "' " + args + " >output 2>errors";
    int status = std::system(command.c_str());
    // std::system returns a wait status; the exit code has to be taken out of it.
    return WEXITSTATUS(status);
  }
  test_support::TestFolder folder_{"pagedoc-test"};
};

TEST_F(PagedocCommand, WritesTheDocumentsFilesUnderItsUpperCaseName) {
  write(
      "manual.txt",
      "@topic First\nFirst~\nSome text of the first topic, long enough to stand apart.\n@topic Second\nSecond~\nMore.\n");
  EXPECT_EQ(pagedoc("--volume-size 1k manual.txt out/manual"), 0);
  EXPECT_EQ(read("output"), "MANUAL: 2 topics in 1 volume\n");
  // Eight bytes for each of the two topics.
  EXPECT_EQ(read("out/MANUAL.LUT").size(), 16u);
  EXPECT_EQ(read("out/MANUAL.QTA").substr(0, 8), "First~\r\n");
  EXPECT_EQ(read("out/MANUAL.CON").back(), '\x1A');
}

TEST_F(PagedocCommand, ProblemsAreReportedWithTheirLinesAndNothingIsWritten) {
  // Two problems in one source: a single run has to report both.
  write("bad.txt", "@topic First\nFirst heading\n" + std::string(70, 'x') + "\n");
  EXPECT_EQ(pagedoc("bad.txt out/BAD"), 1);
  EXPECT_EQ(read("errors"),
            "bad.txt:2: the heading line (a topic's first line) has no '~' after the heading\n"
            "bad.txt:3: the line takes 70 columns of the text's 60\n"
            "pagedoc: nothing written\n");
  EXPECT_FALSE(folder_.has("out/BAD.CON"));
  EXPECT_EQ(pagedoc("--wide bad.txt out/BAD"), 1) << "79 columns in the wide layout, but the '~' is still missing";
  EXPECT_EQ(read("errors").find("columns"), std::string::npos);
}

TEST_F(PagedocCommand, TheReportCountsInTheSingularForOne) {
  const std::string topic = "@topic First\nFirst~\nSome text of the first topic, long enough to stand apart.\n";
  std::string big = "@topic Big\nBig~\n";
  // With CR LF line ends this topic takes 6 + 17 * 57 = 975 bytes and the first one 8 + 59 = 67:
  // either fits a 1k volume, both together (1042) do not.
  for (int i = 0; i < 17; ++i) big += "A line of text that takes some room in the volume file.\n";
  struct Case {
    std::string source;
    const char* options;
    const char* output;
  };
  const Case cases[] = {
      {topic, "", "ONE: 1 topic in 1 volume\n"},
      {topic + topic, "", "ONE: 2 topics in 1 volume\n"},
      {topic + big, "--volume-size 1k ",
       "ONE: 2 topics in 2 volumes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    write("one.txt", c.source);
    EXPECT_EQ(pagedoc(std::string(c.options) + "one.txt out/one"), 0) << read("errors");
    EXPECT_EQ(read("output"), c.output);
  }
}

TEST_F(PagedocCommand, ARefusedCharacterIsReportedWithItsColumn) {
  // The '~' is the 9th character of its line and the note the 13th, counted from 1.
  write("marks.txt", "@topic A~B\nHeading~\nA line with ♪ in it.\n");
  EXPECT_EQ(pagedoc("marks.txt out/MARKS"), 1);
  EXPECT_EQ(read("errors"),
            "marks.txt:1:9: the menu entry holds a '~', which the menu does not show\n"
            "marks.txt:3:13: character ♪ (U+266A) is byte 0Dh, which ends a line in the viewer\n"
            "pagedoc: nothing written\n");
}

TEST_F(PagedocCommand, WrongArgumentsAreRefused) {
  write("ok.txt", "@topic T\nT~\n");
  // In order: no output name, one of nine characters, one with a blank, a volume size too small
  // and one too large, an unknown option, a value for an option that takes none.
  for (const char* args : {"ok.txt", "ok.txt NINECHARS", "ok.txt 'a b'", "--volume-size 10 ok.txt X",
                           "--volume-size 17M ok.txt X", "--colour ok.txt X", "--wide=yes ok.txt X"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(pagedoc(args), 2);
    EXPECT_NE(read("errors").find("pagedoc: "), std::string::npos);
    EXPECT_NE(read("errors").find("\nUsage: pagedoc "), std::string::npos);
  }
  // A source that cannot be read is a failure, as a file that cannot be written is.
  EXPECT_EQ(pagedoc("missing.txt X"), 1);
  EXPECT_EQ(read("errors"), "pagedoc: cannot read missing.txt: No such file or directory\n");
}

}  // namespace
