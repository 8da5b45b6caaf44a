// Code page 437 and the host's UTF-8: glyphs for the terminal, the text a redirected standard
// stream receives, and command-line words on their way into the command tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::host {

// The glyph the display shows for a byte (all 256 codes, 00h as a blank).
void append_glyph(std::string& out, uint8_t ch);

// A program's output to a redirected standard stream as host text: bytes from 80h up become
// their UTF-8 characters, bytes below stay what they are, and CR LF becomes LF, also when the two
// arrive in separate writes.
class HostText {
 public:
  std::string convert(const uint8_t* data, std::size_t n);
  // What is still held back (a CR that no LF followed) at the end of the output.
  std::string finish();

 private:
  bool cr_held_ = false;
};

// A UTF-8 text in code page 437; characters the code page lacks become '?'.
std::string to_cp437(std::string_view utf8);

}  // namespace pc::host
