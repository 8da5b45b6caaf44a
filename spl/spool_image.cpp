// The image of a copy: code area, SpoolBlock defaults, identification and status texts.
#include "spl/spool_image.h"

#include <cstring>
#include <string_view>

#include "spl/resident.h"
#include "spl/texts.h"

namespace spl {

namespace {

// Offset in the status text of line `line`'s field (lines counted from 1).
constexpr uint16_t field_offset(int line) {
  std::string_view t = texts::kStatusTemplate;
  std::size_t start = 0;
  for (int l = 0; l < line; ++l) start = t.find("\r\n", start) + 2;
  return static_cast<uint16_t>(block::kStatusText + start + texts::kFieldColumn);
}
static_assert(sizeof texts::kStatusTemplate - 1 == block::kStatusTextBytes);
static_assert(sizeof texts::kIdentification - 1 <= block::kIdentificationBytes);
static_assert(std::char_traits<char>::length(texts::kNotChanged) <= block::kMessageBytes);

void copy_text(Spool& s, uint16_t offset, const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) s.set(Byte{static_cast<uint16_t>(offset + i)}, static_cast<uint8_t>(text[i]));
}

}  // namespace

Spool load_image(pc::Machine& m, uint16_t psp) {
  pc::Memory& mem = m.mem();
  auto code_seg = static_cast<uint16_t>(psp + code::kFromPrefix);
  Spool s(mem, static_cast<uint16_t>(code_seg + code::kParagraphs));
  mem.fill({code_seg, 0}, 0, code::kBytes);
  m.install_entry({code_seg, code::kPrinterEntry}, printer_handler);
  m.install_entry({code_seg, code::kTimerEntry}, timer_handler);
  m.install_entry({code_seg, code::kKeyboardEntry}, keyboard_handler);

  mem.fill(s.at(0), 0, block::kRing);
  for (Byte one : {block::kUnused1, block::kUnused2, block::kDocMarkValid, block::kPageMarkValid, block::kBufferingOn})
    s.set(one, 1);
  s.set(block::kPollsPerChar, 14);
  s.set(block::kBufferSize, 16 * 1024);
  mem.fill(s.at(block::kIdentification), ' ', block::kIdentificationBytes);
  copy_text(s, block::kIdentification, texts::kIdentification, sizeof texts::kIdentification - 1);
  copy_text(s, block::kStatusText, texts::kStatusTemplate, block::kStatusTextBytes);
  copy_text(s, block::kMessage, texts::kNotChanged, std::strlen(texts::kNotChanged));
  return s;
}

void set_status_field(Spool& s, int line, uint16_t value) {
  char field[texts::kFieldWidth];
  std::memset(field, ' ', sizeof field);
  std::size_t i = sizeof field;
  do {
    field[--i] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value && i > 0);
  copy_text(s, field_offset(line), field, sizeof field);
}

}  // namespace spl
