// What the virtual dot-matrix printer puts on paper: pages of positioned glyph runs, in the
// printer's own units (1/120 inch across, 1/216 inch down, measured from the top of the form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dot_matrix {

// The printer's units.
inline constexpr int kUnitsPerInchAcross = 120;
inline constexpr int kUnitsPerInchDown = 216;
// Width of the printable line: 80 columns at 10 characters per inch.
inline constexpr int kLineWidth = 8 * kUnitsPerInchAcross;
// Height of a character cell: the nine pins of the head span 9/72 inch, the font's cell (box
// drawing joins from one line to the next) fills a 1/6-inch line.
inline constexpr int kCellHeight = kUnitsPerInchDown / 6;

enum class Script : uint8_t { none, super, sub };

// How a run of characters is printed.
struct Style {
  // Width of one character cell (1/120 inch): 12 pica, 10 elite, 7 condensed; doubled for double
  // width.
  int advance = 12;
  bool emphasized = false;       // ESC E
  bool double_strike = false;    // ESC G
  bool underline = false;        // ESC -
  Script script = Script::none;  // ESC S: half-height characters in the upper or lower half of the cell
  friend bool operator==(const Style&, const Style&) = default;
};

// Characters printed side by side in one style: `text` holds code page 437 bytes (20h-FFh),
// the first cell's left edge at `x`, the top of the line at `y`.
struct GlyphRun {
  int x = 0;
  int y = 0;
  Style style;
  std::string text;
  int end_x() const { return x + static_cast<int>(text.size()) * style.advance; }
};

struct Page {
  int number = 0;  // from 1
  std::vector<GlyphRun> runs;
};

}  // namespace dot_matrix
