// Conversions between code page 437 and UTF-8.
#include "pc/host/host_text.h"

#include "pc/machine/cp437.h"

namespace pc::host {

void append_glyph(std::string& out, uint8_t ch) { append_utf8(out, kCp437[ch]); }

std::string HostText::convert(const uint8_t* data, std::size_t n) {
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    uint8_t ch = data[i];
    if (cr_held_) {
      cr_held_ = false;
      if (ch != '\n') out += '\r';
    }
    if (ch == '\r') {
      cr_held_ = true;
    } else if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      append_glyph(out, ch);
    }
  }
  return out;
}

std::string HostText::finish() {
  if (!cr_held_) return {};
  cr_held_ = false;
  return "\r";
}

std::string to_cp437(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    int code = cp437_from_unicode(utf8_next(utf8.data(), utf8.size(), i));
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return out;
}

}  // namespace pc::host
