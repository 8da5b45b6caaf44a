// Code page 437, the PC's character set: the table to Unicode, and the compile-time conversion of
// the texts written in the sources as they read (UTF-8) into the bytes the programs show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// Glyphs of all 256 codes as the display adapter draws them (00h shows as a blank).
inline constexpr char32_t kCp437[256] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022', U'\u25D8', U'\u25CB',
    U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C', U'\u25BA', U'\u25C4', U'\u2195', U'\u203C',
    U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8', U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194',
    U'\u25B2', U'\u25BC', U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',      U'0',      U'1',
    U'2',      U'3',      U'4',      U'5',      U'6',      U'7',      U'8',      U'9',      U':',      U';',
    U'<',      U'=',      U'>',      U'?',      U'@',      U'A',      U'B',      U'C',      U'D',      U'E',
    U'F',      U'G',      U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',      U'X',      U'Y',
    U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',      U'`',      U'a',      U'b',      U'c',
    U'd',      U'e',      U'f',      U'g',      U'h',      U'i',      U'j',      U'k',      U'l',      U'm',
    U'n',      U'o',      U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302', U'\u00C7', U'\u00FC',
    U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7', U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF',
    U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5', U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2',
    U'\u00FB', U'\u00F9', U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA', U'\u00BF', U'\u2310',
    U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB', U'\u2591', U'\u2592', U'\u2593', U'\u2502',
    U'\u2524', U'\u2561', U'\u2562', U'\u2556', U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C',
    U'\u255B', U'\u2510', U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567', U'\u2568', U'\u2564',
    U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B', U'\u256A', U'\u2518', U'\u250C', U'\u2588',
    U'\u2584', U'\u258C', U'\u2590', U'\u2580', U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3',
    U'\u00B5', U'\u03C4', U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248', U'\u00B0', U'\u2219',
    U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The byte that stands for a Unicode character in a text, or -1. Characters below 80h are
// themselves (so CR, LF, FF and BEL in a text stay control bytes); the glyphs of 01h-1Fh and 7Fh
// are accepted too, for texts that show those symbols.
constexpr int cp437_from_unicode(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (int i = 0x80; i < 0x100; ++i)
    if (kCp437[i] == c) return i;
  for (int i = 1; i < 0x20; ++i)
    if (kCp437[i] == c) return i;
  if (c == U'\u2302') return 0x7F;
  return -1;
}

// Decodes one UTF-8 sequence starting at s[i]; advances i. Invalid input yields U+FFFD.
constexpr char32_t utf8_next(const char* s, std::size_t n, std::size_t& i) {
  unsigned char b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= n) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

// Appends the UTF-8 form of a character.
inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
  consteval std::size_t decoded_length() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < N;) {
      utf8_next(bytes, N - 1, i);
      ++count;
    }
    return count;
  }
};

// The zero-terminated code page 437 bytes of a source text; a character with no code in the code
// page stops the compilation.
template <Utf8Literal S>
consteval auto to_cp437() {
  std::array<char, S.decoded_length() + 1> out{};
  std::size_t o = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
    int code = cp437_from_unicode(utf8_next(S.bytes, sizeof(S.bytes) - 1, i));
    if (code < 0) throw "character not in code page 437";
    out[o++] = static_cast<char>(code);
  }
  out[o] = 0;
  return out;
}

template <Utf8Literal S>
inline constexpr auto kDosText = to_cp437<S>();

namespace literals {
// "Protected Position."_dos is the text's code page 437 bytes, zero-terminated, in static storage.
template <Utf8Literal S>
consteval const char* operator""_dos() {
  return kDosText<S>.data();
}
}  // namespace literals

}  // namespace pc
