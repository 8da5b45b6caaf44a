// The converter's text at its edge: the address books' UTF-8 and the directory's code page 437.
// A character the code page has no form for, or a control character, is refused with where it
// stood, so that the user can mend the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telcsv {

struct TextRefusal {
  std::size_t column = 0;  // from 1, counted in characters
  std::string character;   // as written ("€"), or the bytes that are no UTF-8
  std::string reason;      // "has no code page 437 form", "is not UTF-8", "is a control character"
};

// `utf8` in code page 437; false with the first refusal. A tab counts as a control character.
bool utf8_to_cp437(std::string_view utf8, std::string& out, TextRefusal& refusal);

// The refusal as a message: `column 7: the character U+20AC has no code page 437 form`.
std::string refusal_text(const TextRefusal& r);

// Code page 437 text in UTF-8; bytes 00h-1Fh stay what they are.
std::string cp437_to_utf8(std::string_view cp437);

}  // namespace telcsv
