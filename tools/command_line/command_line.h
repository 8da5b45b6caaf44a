// The companion tools' command lines by one convention: options as getopt_long reads them (long
// ones, --name=value or --name value, "--" ending them, options and operands in any order),
// -h/--help and --version in every tool, one layout of "Usage:", and the exit status 2 for a
// command line the tool cannot use, 1 for a failure, 0 otherwise.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tool_command_line {

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kWrongCommandLine = 2;

struct Option {
  char letter;       // -o; 0 for none
  const char* name;  // --output; nullptr for none
  const char* value; // what it takes, as the usage names it ("SIZE"); nullptr for nothing
  const char* text;  // what it does, for the usage; lines after the first are indented under it
};

struct Tool {
  const char* name;
  std::vector<const char*> forms;  // each way to call it, the words after the name
  const char* about;               // what it does, lines ended by '\n'
  std::vector<Option> options;     // besides -h/--help and --version
};

// An option as given: its long name, or its letter where it has none, and its value.
struct Given {
  std::string option;
  std::string value;
};

struct CommandLine {
  enum class Ask { run, help, version, wrong } ask = Ask::run;
  std::vector<Given> options;         // in the order given
  std::vector<std::string> operands;  // in the order given
  std::string error;                  // why, for `wrong`
};

// The words after the tool's name, read by `tool`'s options.
CommandLine read_command_line(const Tool& tool, const std::vector<std::string>& words);
CommandLine read_command_line(const Tool& tool, int argc, char** argv);

// What --help prints: "Usage: NAME FORM" (and "       NAME FORM" for the other forms), the
// text about the tool, then its options.
std::string usage_text(const Tool& tool);

// What the tool says instead of running, and its exit status.
struct Answer {
  int status = kDone;
  std::string out, err;
};
// The answer to --help, --version or a wrong command line; false when the tool is to run.
bool answered(const Tool& tool, const CommandLine& line, Answer& answer);
// The answer to a command line the tool found it cannot use once it was read (an operand too
// many, a value out of range): "NAME: REASON", then the usage's forms, on standard error.
Answer wrong_command_line(const Tool& tool, const std::string& reason);

// Writes `answer`'s texts to the streams and returns its exit status.
int tell(const Answer& answer, std::ostream& out, std::ostream& err);

}  // namespace tool_command_line
