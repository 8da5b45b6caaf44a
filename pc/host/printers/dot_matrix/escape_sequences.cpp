// The sequences of Epson's 9-pin printers of the PC's time (and the common ones of their 24-pin
// successors), by the shape of what follows the command byte. A command not in the table takes
// no parameters.
#include "pc/host/printers/dot_matrix/escape_sequences.h"

#include <array>

namespace dot_matrix {

namespace {

enum class Shape : uint8_t {
  fixed,        // `count` bytes
  list,         // `count` leading bytes, then values up to a NUL (at most `limit` of them)
  form_length,  // n, or 0 then n (inches)
  image,        // `count` header bytes ending in nL nH, then nL + 256 nH columns
  user_chars,   // 0 n m, then 12 bytes for each character n to m
};

struct Sequence {
  uint8_t command;
  Shape shape;
  int count;
  int limit;
};

// clang-format off
constexpr Sequence kSequences[] = {
    // command  shape                count  limit
    {0x19,      Shape::fixed,        1,     0},   // EM n      cut-sheet feeder
    {' ',       Shape::fixed,        1,     0},   // SP n      space between characters
    {'!',       Shape::fixed,        1,     0},   // ! n       master select
    {'$',       Shape::fixed,        2,     0},   // $ nL nH   absolute position
    {'%',       Shape::fixed,        1,     0},   // % n       user-defined set
    {'&',       Shape::user_chars,   3,     0},   // & 0 n m   define characters
    {'(',       Shape::image,        3,     0},   // ( c nL nH extended command
    {'*',       Shape::image,        3,     0},   // * m nL nH bit image
    {'+',       Shape::fixed,        1,     0},   // + n       line spacing n/360
    {'-',       Shape::fixed,        1,     0},   // - n       underline
    {'/',       Shape::fixed,        1,     0},   // / n       vertical tab channel
    {'3',       Shape::fixed,        1,     0},   // 3 n       line spacing n/216
    {':',       Shape::fixed,        3,     0},   // : 0 n 0   copy the character set
    {'?',       Shape::fixed,        2,     0},   // ? n m     reassign bit-image mode
    {'A',       Shape::fixed,        1,     0},   // A n       line spacing n/72
    {'B',       Shape::list,         0,     16},  // B n... 0  vertical tabs
    {'C',       Shape::form_length,  0,     0},   // C n, C 0 n form length
    {'D',       Shape::list,         0,     32},  // D n... 0  horizontal tabs
    {'I',       Shape::fixed,        1,     0},   // I n       printable control codes
    {'J',       Shape::fixed,        1,     0},   // J n       feed n/216
    {'K',       Shape::image,        2,     0},   // K nL nH   single-density image
    {'L',       Shape::image,        2,     0},   // L nL nH   double-density image
    {'N',       Shape::fixed,        1,     0},   // N n       skip over perforation
    {'Q',       Shape::fixed,        1,     0},   // Q n       right margin
    {'R',       Shape::fixed,        1,     0},   // R n       international set
    {'S',       Shape::fixed,        1,     0},   // S n       super- or subscript
    {'U',       Shape::fixed,        1,     0},   // U n       unidirectional
    {'W',       Shape::fixed,        1,     0},   // W n       double width
    {'X',       Shape::fixed,        3,     0},   // X m nL nH font
    {'Y',       Shape::image,        2,     0},   // Y nL nH   high-speed double density
    {'Z',       Shape::image,        2,     0},   // Z nL nH   quadruple density
    {'\\',      Shape::fixed,        2,     0},   // \ nL nH   relative position
    {'^',       Shape::image,        3,     0},   // ^ m nL nH nine-pin image (2 bytes a column)
    {'a',       Shape::fixed,        1,     0},   // a n       justification
    {'b',       Shape::list,         1,     16},  // b c n... 0 vertical tabs of a channel
    {'c',       Shape::fixed,        2,     0},   // c nL nH   horizontal motion index
    {'e',       Shape::fixed,        2,     0},   // e m n     tab increments
    {'f',       Shape::fixed,        2,     0},   // f m n     skip
    {'i',       Shape::fixed,        1,     0},   // i n       immediate print
    {'j',       Shape::fixed,        1,     0},   // j n       reverse feed n/216
    {'k',       Shape::fixed,        1,     0},   // k n       typeface
    {'l',       Shape::fixed,        1,     0},   // l n       left margin
    {'m',       Shape::fixed,        1,     0},   // m n       graphic characters
    {'p',       Shape::fixed,        1,     0},   // p n       proportional
    {'q',       Shape::fixed,        1,     0},   // q n       character style
    {'r',       Shape::fixed,        1,     0},   // r n       colour
    {'s',       Shape::fixed,        1,     0},   // s n       half speed
    {'t',       Shape::fixed,        1,     0},   // t n       character table
    {'w',       Shape::fixed,        1,     0},   // w n       double height
    {'x',       Shape::fixed,        1,     0},   // x n       letter quality
};
// clang-format on

constexpr std::array<const Sequence*, 256> by_command() {
  std::array<const Sequence*, 256> t{};
  for (const Sequence& s : kSequences) t[s.command] = &s;
  return t;
}
constexpr std::array<const Sequence*, 256> kByCommand = by_command();

std::size_t word_at(std::string_view p, std::size_t at) {
  return static_cast<uint8_t>(p[at]) | static_cast<std::size_t>(static_cast<uint8_t>(p[at + 1])) << 8;
}

// Bytes of image data that follow the header of ESC `command`.
std::size_t image_bytes(uint8_t command, std::string_view header) {
  std::size_t columns = word_at(header, header.size() - 2);
  if (command == '^') return 2 * columns;
  if (command == '*') {
    uint8_t m = static_cast<uint8_t>(header[0]);
    return columns * (m >= 64 ? 6 : m >= 32 ? 3 : 1);  // 24-pin modes take three bytes a column
  }
  return columns;  // K, L, Y, Z: one byte a column; ESC ( c: its data
}

}  // namespace

bool escape_complete(uint8_t command, std::string_view params) {
  const Sequence* s = kByCommand[command];
  if (!s) return true;
  const std::size_t n = params.size();
  const std::size_t count = static_cast<std::size_t>(s->count);
  switch (s->shape) {
    case Shape::fixed: return n >= count;
    case Shape::list: return n > count && (params.back() == 0 || n - count >= static_cast<std::size_t>(s->limit) + 1);
    case Shape::form_length: return n >= 1 && (params[0] != 0 || n >= 2);
    case Shape::image: return n >= count && n >= count + image_bytes(command, params.substr(0, count));
    case Shape::user_chars: {
      if (n < count) return false;
      int first = static_cast<uint8_t>(params[1]), last = static_cast<uint8_t>(params[2]);
      std::size_t data = last >= first ? static_cast<std::size_t>(last - first + 1) * 12 : 0;
      return n >= count + data;
    }
  }
  return true;
}

}  // namespace dot_matrix
