// UTF-8 to code page 437 and back, by the code page's one table.
#include "tools/telcsv/utf8_text.h"

#include <cstdint>
#include <cstdio>

#include "pc/machine/cp437.h"

namespace telcsv {

namespace {

// The code point at `at` and its length in bytes; false for bytes that are no UTF-8.
bool decode(std::string_view s, std::size_t at, char32_t& cp, std::size_t& length) {
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t b = byte(at);
  if (b < 0x80) {
    cp = b;
    length = 1;
    return true;
  }
  if (b >= 0xC2 && b <= 0xDF) length = 2, cp = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF) length = 3, cp = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4) length = 4, cp = b & 0x07;
  else return false;
  if (at + length > s.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    cp = cp << 6 | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  return cp >= kLeast[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code page's byte for a code point; 0 when it has none among its printable characters.
uint8_t cp437_byte(char32_t cp) {
  if (cp >= 0x20 && cp <= 0x7E) return static_cast<uint8_t>(cp);
  for (int b = 0x80; b <= 0xFF; ++b)
    if (pc::kCp437[b] == cp) return static_cast<uint8_t>(b);
  return 0;
}

}  // namespace

bool utf8_to_cp437(std::string_view utf8, std::string& out, TextRefusal& refusal) {
  out.clear();
  std::size_t column = 1;
  for (std::size_t at = 0; at < utf8.size(); ++column) {
    char32_t cp = 0;
    std::size_t length = 1;
    if (!decode(utf8, at, cp, length)) {
      refusal = {column, std::string(utf8.substr(at, 1)), "is not UTF-8"};
      return false;
    }
    uint8_t b = cp437_byte(cp);
    if (b == 0) {
      refusal = {column, std::string(utf8.substr(at, length)),
                 cp < 0x20 || cp == 0x7F ? "is a control character" : "has no code page 437 form"};
      return false;
    }
    out += static_cast<char>(b);
    at += length;
  }
  return true;
}

std::string refusal_text(const TextRefusal& r) {
  char code[16];
  if (r.reason == "is not UTF-8") {
    std::snprintf(code, sizeof code, "byte %02X", static_cast<unsigned>(static_cast<uint8_t>(r.character[0])));
    return "column " + std::to_string(r.column) + ": " + code + " " + r.reason;
  }
  char32_t cp = 0;
  std::size_t length = 0;
  decode(r.character, 0, cp, length);
  // The character itself cannot travel in a code page 437 message: its code point names it.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
  return "column " + std::to_string(r.column) + ": the character " + code + " " + r.reason;
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    append_utf8(out, b < 0x80 ? char32_t{b} : pc::kCp437[b]);
  }
  return out;
}

}  // namespace telcsv
