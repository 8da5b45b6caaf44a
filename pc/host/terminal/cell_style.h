// How a PC text attribute looks on a terminal: colour pair, bold, underline, reverse, blink.
// PC colour numbers have red and blue swapped against the terminal's (PC 1 blue is colour 4).
#pragma once

#include <cstdint>

namespace pc::host {

// What the terminal can show.
enum class Palette : uint8_t {
  monochrome,  // no colours: attributes only
  eight,       // 8 colours; a bright foreground becomes bold
  sixteen,     // 16 colours and at least 128 pairs
};

struct CellLook {
  int pair = 0;  // colour pair, from 1; 0 is the terminal's own colours
  bool bold = false, underline = false, reverse = false, blink = false;
  bool blank = false;  // the character cannot be seen on its background: show a blank
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// A look in a word, for screens of cells: the pair in the low byte, the attributes above it
// (`blank` is the character's business, not the look's).
using LookKey = uint16_t;
constexpr LookKey pack(const CellLook& l) {
  return static_cast<LookKey>(l.pair | l.bold << 8 | l.underline << 9 | l.reverse << 10 | l.blink << 11);
}
constexpr CellLook unpack(LookKey k) {
  CellLook l;
  l.pair = k & 0xFF;
  l.bold = k & 0x100;
  l.underline = k & 0x200;
  l.reverse = k & 0x400;
  l.blink = k & 0x800;
  return l;
}

// `mono_adapter`: the attribute is the monochrome adapter's (video mode 7), which knows normal,
// intense, underline, reverse, blink and invisible only.
CellLook look_of(uint8_t attribute, bool mono_adapter, Palette palette);

// Terminal colour number of a PC colour (0-15).
constexpr int terminal_colour(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// Colour pairs a palette uses (numbered 1 to this) and the terminal colours of each.
int pair_count(Palette palette);
struct PairColours {
  int foreground, background;
};
PairColours pair_colours(Palette palette, int pair);

}  // namespace pc::host
