// Reading SPL's parameters from the program segment prefix.
#include "spl/command_line.h"

#include <algorithm>

#include "pc/calls/program_prefix.h"

namespace spl {

namespace {

constexpr uint16_t kFcb1Name = pc::prefix::kFcb1 + 1;  // the name after the drive byte
using pc::prefix::kTail;
using pc::prefix::kTailLength;
// Numbers are kept exact up to here; anything larger is as invalid as this.
constexpr uint32_t kNumberCap = 1000000;

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// Decimal digits from `at` on; `found` tells whether there were any.
uint32_t read_number(const pc::Memory& mem, uint16_t psp, uint16_t at, uint16_t end, bool& found) {
  uint32_t n = 0;
  found = false;
  for (; at < end && is_digit(mem.read8({psp, at})); ++at) {
    n = std::min(n * 10 + (mem.read8({psp, at}) - '0'), kNumberCap);
    found = true;
  }
  return n;
}

}  // namespace

CommandLine read_command_line(const pc::Memory& mem, uint16_t psp) {
  CommandLine c;
  c.help = mem.read8({psp, kFcb1Name}) == '?';
  // The name and extension of the block run on without a gap; its next field stops the digits.
  bool digits = false;
  uint32_t size = read_number(mem, psp, kFcb1Name, kTailLength, digits);
  if (digits) {
    c.size_given = true;
    c.size_kb = size;
  }
  auto end = static_cast<uint16_t>(kTail + mem.read8({psp, kTailLength}) + 1);  // with the carriage return
  for (uint16_t i = kTail; i < end; ++i) {
    uint8_t ch = mem.read8({psp, i});
    if (ch != 'P' && ch != 'p') continue;
    uint16_t at = static_cast<uint16_t>(i + 1);
    if (at < end && mem.read8({psp, at}) == '=') ++at;
    bool found = false;
    uint32_t n = read_number(mem, psp, at, end, found);
    c.printer = found ? n : 1;
  }
  return c;
}

}  // namespace spl
