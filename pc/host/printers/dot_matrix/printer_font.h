// The virtual printer's typeface: DejaVu Sans Mono (Debian's fonts-dejavu-core), found through
// fontconfig, which has a glyph for every printable code page 437 character, box drawing and
// block elements included, all on one advance.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>

namespace dot_matrix {

class PrinterFonts {
 public:
  PrinterFonts() = default;
  ~PrinterFonts();
  PrinterFonts(const PrinterFonts&) = delete;
  PrinterFonts& operator=(const PrinterFonts&) = delete;

  // Finds and checks the regular and bold faces; false with a message in `error`.
  bool load(std::string& error);

  // The bold face serves emphasized and double-strike printing.
  cairo_font_face_t* face(bool bold) const { return bold ? bold_.face : regular_.face; }
  unsigned long glyph(uint8_t ch, bool bold) const { return (bold ? bold_ : regular_).glyphs[ch]; }

  // The cell of every glyph, in em: its advance, and the full block's top above the baseline
  // and its height (a box-drawing line runs from the top to the bottom of that cell).
  double advance_em() const { return advance_em_; }
  double cell_top_em() const { return cell_top_em_; }
  double cell_height_em() const { return cell_height_em_; }

  static constexpr const char* kFamily = "DejaVu Sans Mono";

 private:
  struct Face {
    cairo_font_face_t* face = nullptr;
    std::array<unsigned long, 256> glyphs{};
  };
  bool load_face(const char* style, Face& into, std::string& error);

  Face regular_, bold_;
  double advance_em_ = 0, cell_top_em_ = 0, cell_height_em_ = 0;
};

}  // namespace dot_matrix
