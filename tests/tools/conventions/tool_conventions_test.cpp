// The Linux-side tools as a shell user expects of any command: --help prints the usage on
// standard output and succeeds, --version prints the suite's version, a wrong command line
// fails with the reason on standard error only, and "-" stands for standard input or output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_folder.h"

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

class ToolConventions : public ::testing::Test {
 protected:
  std::string read(const std::string& name) { return folder_.get(name); }
  bool has(const std::string& name) { return folder_.has(name); }
  // `command` runs in the test's folder with sh; its output is kept apart per stream.
  Outcome run(const std::string& command) {
    std::string line = "cd '" + folder_.root() + "' && ( " + command + " ) >out 2>err </dev/null";
    int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("out"), read("err")};
  }
  test_support::TestFolder folder_{"tool-conventions"};
};

struct Tool {
  const char* name;
  const char* path;
  const char* wrong;  // a command line the tool refuses
};
const Tool kTools[] = {
    {"helpbuild", HELPBUILD, "only-one-argument"},
    {"pagedoc", PAGEDOC, "--colour source NAME"},
};

std::string quoted(const char* path) { return std::string("'") + path + "'"; }

TEST_F(ToolConventions, HelpVersionAndWrongCommandLines) {
  for (const Tool& t : kTools) {
    SCOPED_TRACE(t.name);
    Outcome help = run(quoted(t.path) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: " + std::string(t.name), 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    Outcome version = run(quoted(t.path) + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(t.name) + " " DESK_VERSION "\n");  // as every tool of the suite says it
    EXPECT_EQ(version.err, "");

    Outcome wrong = run(quoted(t.path) + " " + t.wrong);
    EXPECT_NE(wrong.status, 0);
    EXPECT_EQ(wrong.out, "") << "nothing but the reason, and that on standard error";
    EXPECT_NE(wrong.err, "");
  }
}

TEST_F(ToolConventions, DashIsStandardInputAndOutput) {
  Outcome to_file = run(quoted(HELPBUILD) + " " + quoted(HELP_SOURCE) + " FILE.HLP");
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  Outcome piped = run("cat " + quoted(HELP_SOURCE) + " | " + quoted(HELPBUILD) + " - - >PIPED.HLP; cat PIPED.HLP");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(read("PIPED.HLP"), read("FILE.HLP"));
  EXPECT_FALSE(has("-")) << "no file named -";

  Outcome doc = run("printf '@topic One\\nOne~\\nText.\\n' | " + quoted(PAGEDOC) + " - MANUAL");
  EXPECT_EQ(doc.status, 0) << doc.err;
  EXPECT_EQ(doc.out, "MANUAL: 1 topic in 1 volume\n");
  EXPECT_EQ(read("MANUAL.QTA").substr(0, 5), "One~\r");
}

}  // namespace
