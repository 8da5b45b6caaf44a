// The pagedoc command: its files, its report of problems with their lines, and its exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the real pagedoc program through the shell in a temporary folder and checks its exit code,
// its messages and the files it leaves. A test writes a source, calls pagedoc() and then reads the
// results back by name from the same folder. Output and errors are overwritten by the next run, so
// they must be read before it.
class PagedocCommand : public ::testing::Test {
 protected:
  PagedocCommand() { fs::create_directories(folder_.at("out")); }
  void write(const std::string& name, const std::string& text) { folder_.put(name, text); }
  std::string read(const std::string& name) { return folder_.get(name); }
  // Runs pagedoc with the arguments in the test's folder; its error output lands in "errors".
  int pagedoc(const std::string& args) {
    // PAGEDOC is a string literal joined to its neighbours when compiled. The arguments go in
    // unquoted for the shell to split, so a caller must quote a name with a space itself, as in 'a
    // b'.
    std::string command = "cd '" + folder_.root() + "' && '" PAGEDOC "' " + args + " >output 2>errors";
    int status = std::system(command.c_str());
    // system() returns a wait status, from which the exit code must be extracted.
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
  // Two topics at 8 bytes an entry.
  EXPECT_EQ(read("out/MANUAL.LUT").size(), 16u);
  EXPECT_EQ(read("out/MANUAL.QTA").substr(0, 8), "First~\r\n");
  EXPECT_EQ(read("out/MANUAL.CON").back(), '\x1A');
}

TEST_F(PagedocCommand, ProblemsAreReportedWithTheirLinesAndNothingIsWritten) {
  // Two faults in one source show that the first does not end the report. The 70 columns exceed
  // the narrow 60 but fit the wide 79.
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

TEST_F(PagedocCommand, WrongArgumentsAreRefused) {
  write("ok.txt", "@topic T\nT~\n");
  // Exit code 2 marks a wrong call, including an unreadable source, while 1 is for faults in the
  // document. NINECHARS is one character over an eight-character name.
  for (const char* args : {"ok.txt", "ok.txt NINECHARS", "ok.txt 'a b'", "--volume-size 10 ok.txt X",
                           "--volume-size 17M ok.txt X", "--colour ok.txt X", "missing.txt X"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(pagedoc(args), 2);
    EXPECT_NE(read("errors").find("pagedoc: "), std::string::npos);
  }
}

}  // namespace
