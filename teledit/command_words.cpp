// Command words, output lines and counts for the editor and its companion tools.
#include "teledit/command_words.h"

#include "pc/calls/dos_calls.h"
#include "pc/calls/program_prefix.h"
#include "pc/machine/machine.h"

namespace teledit {

std::vector<std::string> command_words(pc::Machine& m) {
  uint16_t psp = m.process().psp;
  uint8_t length = m.mem().read8({psp, pc::prefix::kTailLength});
  std::vector<std::string> words;
  std::string word;
  for (uint16_t i = 0; i < length; ++i) {
    char c = static_cast<char>(m.mem().read8({psp, static_cast<uint16_t>(pc::prefix::kTail + i)}));
    if (c == '\r') break;
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

namespace {
void line_to(pc::Machine& m, uint16_t handle, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  pc::dos_write(m, handle, line.data(), static_cast<uint16_t>(line.size()));
}
}  // namespace

void put_line(pc::Machine& m, std::string_view text) { line_to(m, 1, text); }

void put_error(pc::Machine& m, std::string_view text) { line_to(m, 2, text); }

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace teledit
