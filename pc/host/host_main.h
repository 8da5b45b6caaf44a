// The entry point of a program on the Linux terminal.
#pragma once

#include <string>
#include <vector>

#include "pc/assembly/runner.h"
#include "pc/host/path_words.h"

namespace pc::host {

struct HostProgram {
  const char* name;  // program name for messages, e.g. "pageman"
  bool full_screen;  // refuses to start without a terminal
  // Names alone that are not in the current directory are opened from the suite's data folder
  // (bin/../share/desk beside the executable): the help file, the manual.
  bool finds_data = false;
  // The words of its command line that are Linux paths of files or documents (path_words.h).
  PathWords paths = PathWords::none;
};

// Runs `main` on a machine backed by this terminal; the command tail is built from argv[1..]
// (blank-separated, UTF-8 converted to code page 437), with the words that are Linux paths as
// `info.paths` says given as DOS paths. Returns the program's exit code.
int run_on_host(int argc, char** argv, const ProgramMain& main, const HostProgram& info);

// The command tail of argv[1..] as DOS keeps it: a leading blank, then the words separated by
// blanks, in code page 437.
std::string command_tail(int argc, char** argv);
std::string command_tail(const std::vector<std::string>& words);

}  // namespace pc::host
