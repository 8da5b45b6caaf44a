// Command words and output lines for the editor and its companion tools.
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

void put_line(pc::Machine& m, std::string_view text) {
  constexpr uint16_t kStandardOutput = 1;
  std::string line(text);
  line += "\r\n";
  pc::dos_write(m, kStandardOutput, line.data(), static_cast<uint16_t>(line.size()));
}

}  // namespace teledit
