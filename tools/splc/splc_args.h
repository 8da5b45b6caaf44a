// splc's command line: one action, an optional P=n, and for `print` the files to send, read as
// operands of the tools' command-line convention.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/command_line/command_line.h"

namespace splc {

enum class Action : uint8_t {
  status,
  pause,
  resume,
  reprint_page,
  reprint_document,
  clear,
  new_document,
  switch_off,
  switch_on,
  print,
  jobs,
  cancel,
  retry,
  help,  // the word "help", as --help
};

struct Command {
  Action action = Action::status;
  std::optional<int> printer;      // 1 to 3; none: every printer for status, else 1
  std::vector<std::string> files;  // print: "-" is standard input
  uint32_t job = 0;                // cancel, retry: the job's number; 0: none given
};

// False with a message in `error` when the operands make no command.
bool parse_command(const std::vector<std::string>& words, Command& out, std::string& error);

extern const tool_command_line::Tool kTool;

}  // namespace splc
