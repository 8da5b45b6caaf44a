// splc's actions on the resident host: each copy's state, the extended functions, and printing
// files through function 00h as a program would.
#pragma once

#include <iosfwd>
#include <string>

#include "pc/link/link_client.h"
#include "tools/command_line/command_line.h"
#include "tools/splc/splc_args.h"

namespace splc {

// Exit codes: the tools' convention's, and one for each way an action fails.
enum Exit : int {
  kDone = tool_command_line::kDone,
  kNoHost = tool_command_line::kFailed,                // no resident host runs (nothing is installed), or it went away
  kBadCommand = tool_command_line::kWrongCommandLine,  // the command line makes no command
  kNoBuffer = 3,      // no print buffer is installed for that printer
  kRefused = 4,       // the print buffer refused the function
  kUnreadable = 5,    // a file to print cannot be read
  kPrinterFailed = 6, // the printer reported an error while printing without a buffer
  kCancelled = 7,     // the printout was cancelled (splc cancel) while it was being sent
  kNoJob = 8,         // cancel or retry found no such job (or, for retry, none held)
};

// Carries out `cmd` through `host`; `in` is standard input for "-".
int run_command(const Command& cmd, pc::link::LinkClient& host, std::istream& in, std::ostream& out, std::ostream& err);
// With no host running: the jobs a host before left in `folder` (for `jobs`), as the next host
// will take them up; kNoHost.
int without_host(const Command& cmd, const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace splc
