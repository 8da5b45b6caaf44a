// The conversion between number formats.
#include "teledit/number_format.h"

#include <cstring>
#include <string>

#include "teledit/editor.h"

namespace teledit {

namespace {

// A buffer at its field's full width, as raw bytes.
std::string whole(const char* buffer, std::size_t width) { return std::string(buffer, width); }

void trim_leading(std::string& s) {
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
}

void trim_trailing(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Up to `width` characters of raw ending at `end`, right-aligned in `width` places.
void right_aligned(char* to, const std::string& raw, std::size_t end, std::size_t width) {
  std::size_t begin = end > width ? end - width : 0;
  std::string part = raw.substr(begin, end - begin);
  std::string padded = std::string(width - part.size(), ' ') + part;
  std::memcpy(to, padded.data(), width);
  to[width] = 0;
}

}  // namespace

void change_number_format(EditBuffers& b) {
  std::string t;
  switch (b.number_format) {
    case 1: t = whole(b.exchange, 3) + whole(b.line_number, 4); break;
    case 2: t = whole(b.area_code, 3) + whole(b.exchange, 3) + whole(b.line_number, 4); break;
    case 3: t = whole(b.short_number, kShortNumber); break;
    default: t = whole(b.long_number, kLongNumber); break;
  }
  t = t.substr(0, t.find('\0'));
  if (b.number_format != 4) trim_leading(t);

  std::string raw = b.raw_number;
  trim_trailing(raw);
  trim_trailing(t);
  if (t.size() < raw.size()) raw.replace(raw.size() - t.size(), t.size(), t);
  else raw = t;
  std::memcpy(b.raw_number, raw.data(), raw.size());
  b.raw_number[raw.size()] = 0;

  std::size_t m = raw.size();
  if (m > 7) right_aligned(b.area_code, raw, m - 7, 3);
  if (m > 4) right_aligned(b.exchange, raw, m - 4, 3);
  if (m > 0) {
    right_aligned(b.line_number, raw, m, 4);
    std::size_t begin = m > kShortNumber ? m - kShortNumber : 0;
    std::string s = raw.substr(begin);
    trim_leading(s);
    std::memcpy(b.short_number, s.data(), s.size());
    b.short_number[s.size()] = 0;
    std::memcpy(b.long_number, raw.data(), m);
    b.long_number[m] = 0;
  }
  b.number_format = static_cast<uint8_t>(b.number_format % 4 + 1);
}

}  // namespace teledit
