// The companion tools as a shell user expects of any command, by one convention: --help (and -h)
// prints the usage on standard output and succeeds, --version prints the suite's version, a
// command line the tool cannot use ends with 2 and the reason and the usage's "Usage:" lines on
// standard error only, and "-" stands for standard input or output.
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
  // `command` runs in the test's folder with sh; its output is kept apart per stream. A resident
  // host the test's tel would meet is the test's own.
  Outcome run(const std::string& command) {
    std::string line = "cd '" + folder_.root() + "' && DESK_RUNTIME_DIR='" + folder_.root() +
                       "' && export DESK_RUNTIME_DIR && ( " + command + " ) >out 2>err </dev/null";
    int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("out"), read("err")};
  }
  test_support::TestFolder folder_{"tool-conventions"};
};

struct Tool {
  const char* name;
  const char* path;
  std::vector<const char*> wrong;  // command lines the tool cannot use
};
const Tool kTools[] = {
    {"helpbuild", HELPBUILD, {"--colour", "only-one-argument", "a b c", "--help=yes"}},
    {"pagedoc", PAGEDOC, {"--colour source NAME", "-x source NAME", "--volume-size", "source"}},
    {"deskprint", DESKPRINT, {"--colour a.prn", "-x a.prn", "a.prn -o", "", "a.prn b.prn"}},
    {"tel", TEL, {"--colour", "-x", "find", "0", "list now"}},
    {"telrestr", TELRESTR, {"--colour", "TEL.BAK"}},
    {"telcsv", TELCSV, {"--colour export -", "--format", "--format ldif export -", "merge x", "export"}},
    {"splc", SPLC, {"--colour", "-x", "jump", "pause extra", "pause P=4", "print", "retry 0", "--version=1"}},
};

std::string quoted(const char* path) { return std::string("'") + path + "'"; }

TEST_F(ToolConventions, HelpVersionAndWrongCommandLines) {
  for (const Tool& t : kTools) {
    SCOPED_TRACE(t.name);
    const std::string usage = "Usage: " + std::string(t.name);
    for (const char* help : {" --help", " -h", " --he"}) {
      Outcome o = run(quoted(t.path) + help);
      EXPECT_EQ(o.status, 0) << help;
      EXPECT_EQ(o.out.rfind(usage, 0), 0u) << help << "\n" << o.out;
      EXPECT_NE(o.out.find("\n       " + std::string(t.name) + " --help | --version\n"), std::string::npos) << o.out;
      EXPECT_NE(o.out.find("\nOptions:\n"), std::string::npos) << o.out;
      EXPECT_EQ(o.err, "") << help;
    }

    Outcome version = run(quoted(t.path) + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(t.name) + " " DESK_VERSION "\n");  // as every tool of the suite says it
    EXPECT_EQ(version.err, "");

    for (const char* wrong : t.wrong) {
      SCOPED_TRACE(wrong);
      Outcome o = run(quoted(t.path) + " " + wrong);
      EXPECT_EQ(o.status, 2);
      EXPECT_EQ(o.out, "") << "nothing but the reason, and that on standard error";
      // The reason, then the usage's lines of how to call the tool.
      EXPECT_EQ(o.err.rfind(std::string(t.name) + ": ", 0), 0u) << o.err;
      EXPECT_NE(o.err.find("\n" + usage), std::string::npos) << o.err;
      EXPECT_EQ(o.err.find("Options:"), std::string::npos) << o.err;
    }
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
