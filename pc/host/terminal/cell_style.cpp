// Attribute to terminal look. With 8 colours a pair exists for every foreground different from
// its background (56 pairs: the 8-colour terminals offer 63), since a character in its own
// background colour is not seen anyway.
#include "pc/host/terminal/cell_style.h"

namespace pc::host {

namespace {

// PC colours ordered by brightness, for terminals without colour: a background brighter than
// the foreground shows as reverse video.
constexpr int kBrightnessRank[8] = {0, 1, 4, 5, 2, 3, 6, 7};

CellLook mono_adapter_look(uint8_t a) {
  CellLook l;
  l.blink = a & 0x80;
  int fg = a & 0x07, bg = (a >> 4) & 0x07;
  if (fg == 0 && bg == 0) {
    l.blank = true;
    return l;
  }
  if (bg == 7 && fg == 0) {
    l.reverse = true;
    return l;
  }
  l.bold = a & 0x08;
  l.underline = fg == 1;
  return l;
}

CellLook colour_on_mono_terminal(uint8_t a) {
  CellLook l;
  int fg = a & 0x07, bg = (a >> 4) & 0x07;
  bool bright = a & 0x08;
  l.blink = a & 0x80;
  if (fg == bg && !bright) {
    l.blank = true;
    l.reverse = bg != 0;
    return l;
  }
  l.reverse = kBrightnessRank[bg] > kBrightnessRank[fg];
  l.bold = bright;
  return l;
}

int eight_colour_pair(int fg, int bg) { return 1 + bg * 7 + (fg < bg ? fg : fg - 1); }

}  // namespace

CellLook look_of(uint8_t a, bool mono_adapter, Palette palette) {
  if (mono_adapter) return mono_adapter_look(a);
  if (palette == Palette::monochrome) return colour_on_mono_terminal(a);
  CellLook l;
  l.blink = a & 0x80;
  int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  if (palette == Palette::sixteen) {
    l.pair = 1 + bg * 16 + fg;
    return l;
  }
  int base = fg & 7;
  l.bold = fg & 8;
  if (base == bg) {
    // Bright on its own dark colour is readable on the PC: white (or black on white) stands in.
    if (!l.bold) l.blank = true;
    base = bg == 7 ? 0 : 7;
  }
  l.pair = eight_colour_pair(base, bg);
  return l;
}

int pair_count(Palette palette) {
  switch (palette) {
    case Palette::sixteen: return 128;
    case Palette::eight: return 56;
    default: return 0;
  }
}

PairColours pair_colours(Palette palette, int pair) {
  int index = pair - 1;
  if (palette == Palette::sixteen) return {terminal_colour(index % 16), terminal_colour(index / 16)};
  int bg = index / 7, k = index % 7;
  int fg = k < bg ? k : k + 1;
  return {terminal_colour(fg), terminal_colour(bg)};
}

}  // namespace pc::host
