// Answers written through DOS.
#include "tools/command_line/command_line_on_pc.h"

#include "pc/calls/dos_calls.h"

namespace tool_command_line {

namespace {
void write_lines(pc::Machine& m, uint16_t handle, const std::string& text) {
  std::string lines;
  for (char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  if (!lines.empty()) pc::dos_write(m, handle, lines.data(), static_cast<uint16_t>(lines.size()));
}
}  // namespace

int tell_on_pc(pc::Machine& m, const Answer& answer) {
  write_lines(m, 1, answer.out);
  write_lines(m, 2, answer.err);
  return answer.status;
}

}  // namespace tool_command_line
