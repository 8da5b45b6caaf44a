// A shell command's standard output, read to its end, and how the command ended: for tests that
// run a peer program (pdftotext, a tool under test) and look at what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test_support {

struct CommandOutput {
  std::string out;
  int status = -1;  // the exit status; -1 when it could not run or was ended by a signal
};

inline CommandOutput run_command(const std::string& command) {
  CommandOutput r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
  int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

}  // namespace test_support
