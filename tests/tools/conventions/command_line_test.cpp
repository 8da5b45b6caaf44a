// The convention's reading of a command line: options with their values as getopt_long takes
// them, operands in their order, "--", and the reason for what cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/command_line/command_line.h"

namespace {

namespace cl = tool_command_line;

// Runs the command line reader and the usage text on kTool, a made-up tool with a short option
// that takes a value, a long one that takes none and a long one that does. The function read turns
// the parsed line into one string, so a case is a list of words and the text it must give. Help
// and version are not in kTool's options, yet the reader and the usage both know them.
const cl::Tool kTool = {"tool",
                        {"[-o FILE] [--wide] [--size N] WORDS"},
                        "About it.\n",
                        {{'o', nullptr, "FILE", "the file"},
                         {0, "wide", nullptr, "wide"},
                         {0, "size", "N", "the size,\nin bytes"}}};

// The command line as the tests write it: each option as name=value, then each operand.
std::string read(const std::vector<std::string>& words) {
  cl::CommandLine line = cl::read_command_line(kTool, words);
  // Options and operands show only when the tool is to run: "b a --help" gives just "help".
  switch (line.ask) {
    case cl::CommandLine::Ask::help: return "help";
    case cl::CommandLine::Ask::version: return "version";
    case cl::CommandLine::Ask::wrong: return "wrong: " + line.error;
    case cl::CommandLine::Ask::run: break;
  }
  std::string text;
  // A flag has an empty value and each option ends in a blank, so "a --wide b" reads "wide=
  // [a][b]"; how the two kinds were mixed is lost.
  for (const cl::Given& g : line.options) text += g.option + "=" + g.value + " ";
  for (const std::string& w : line.operands) text += "[" + w + "]";
  return text;
}

TEST(CommandLine, ReadsOptionsAndOperands) {
  struct Case {
    std::vector<std::string> words;
    const char* read;
  };
  // --si and --vers are shortened names that fit a single option. A lone - is an operand, and so
  // is whatever follows --.
  const Case cases[] = {
      {{}, ""},
      {{"a", "--wide", "b"}, "wide= [a][b]"},
      {{"--size=12", "-ox.pdf", "-o", "y.pdf"}, "size=12 o=x.pdf o=y.pdf "},
      {{"--size", "12", "-", "a"}, "size=12 [-][a]"},
      {{"--si", "3"}, "size=3 "},
      {{"a", "--", "-o", "--wide"}, "[a][-o][--wide]"},
      {{"b", "a", "--help"}, "help"},
      {{"-h", "--version"}, "help"},
      {{"--vers"}, "version"},
      {{"--colour"}, "wrong: unknown option --colour"},
      {{"--colour=red"}, "wrong: unknown option --colour"},
      {{"-x"}, "wrong: unknown option -x"},
      {{"a", "-o"}, "wrong: -o needs FILE"},
      {{"--size"}, "wrong: --size needs N"},
      {{"--wide=yes"}, "wrong: --wide takes no value"},
      {{"--version=2"}, "wrong: --version takes no value"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += w + " ";
    EXPECT_EQ(read(c.words), c.read) << words;
  }
}

TEST(CommandLine, UsageInOneLayout) {
  // Descriptions begin two blanks after the longest entry, "-h, --help", and the second line of
  // the size's text is indented just as far.
  EXPECT_EQ(cl::usage_text(kTool),
            "Usage: tool [-o FILE] [--wide] [--size N] WORDS\n"
            "       tool --help | --version\n"
            "About it.\n"
            "Options:\n"
            "  -o FILE     the file\n"
            "  --wide      wide\n"
            "  --size N    the size,\n"
            "              in bytes\n"
            "  -h, --help  show this text\n"
            "  --version   show the version\n");
  cl::Answer a = cl::wrong_command_line(kTool, "no WORDS");
  EXPECT_EQ(a.status, 2);
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "tool: no WORDS\nUsage: tool [-o FILE] [--wide] [--size N] WORDS\n       tool --help | --version\n");
}

}  // namespace
