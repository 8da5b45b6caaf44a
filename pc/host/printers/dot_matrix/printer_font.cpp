// Finding the printer's faces with fontconfig and checking that they cover code page 437.
#include "pc/host/printers/dot_matrix/printer_font.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

#include "pc/machine/cp437.h"

namespace dot_matrix {

namespace {

// Finds a regular and a bold face through fontconfig, fills for each a table from code page byte
// to glyph index, and measures the character cell. load() takes the regular face first and stops
// at the first failure. The accessors only hand out what was stored, so they are of use only after
// load() has succeeded.
constexpr char32_t kFullBlock = U'\u2588';

std::string hex_of(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

PrinterFonts::~PrinterFonts() {
  if (regular_.face) cairo_font_face_destroy(regular_.face);
  if (bold_.face) cairo_font_face_destroy(bold_.face);
}

bool PrinterFonts::load_face(const char* style, Face& into, std::string& error) {
  std::string wanted = std::string(kFamily) + ":style=" + style;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(wanted.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  // Fontconfig answers with the nearest font it has, so the family is compared to tell a
  // substitute from the wanted one. Both strings belong to the match and are gone once it is
  // destroyed.
  if (!match || FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch ||
      std::string(reinterpret_cast<char*>(family)) != kFamily ||
      FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    if (match) FcPatternDestroy(match);
    error = "the font " + wanted + " is not installed (Debian package fonts-dejavu-core)";
    return false;
  }
  into.face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);

  // A scaled font lends its FreeType face for the glyph table and the metrics.
  cairo_matrix_t size, identity;
  // The size does not affect the results: glyph indices do not depend on it, and the metrics are
  // loaded unscaled.
  cairo_matrix_init_scale(&size, 12, 12);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(into.face, &size, &identity, options);
  cairo_font_options_destroy(options);
  FT_Face ft = cairo_ft_scaled_font_lock_face(scaled);
  bool ok = ft != nullptr;
  if (!ok) error = "the font " + wanted + " cannot be read";
  for (int ch = 0x20; ok && ch < 0x100; ++ch) {
    into.glyphs[ch] = FT_Get_Char_Index(ft, pc::kCp437[ch]);
    // Index 0 means that the font lacks the character; only the space is let through with it.
    if (into.glyphs[ch] == 0 && ch != 0x20) {
      error = "the font " + wanted + " has no glyph for " + hex_of(pc::kCp437[ch]);
      ok = false;
    }
  }
  if (ok && &into == &regular_) {
    // Only the regular face sets the cell, and bold text is drawn to the same measures. Unscaled
    // metrics are in font units, so dividing by the units per em gives em: 1024 of 2048 would be
    // 0.5.
    ok = FT_Load_Glyph(ft, FT_Get_Char_Index(ft, kFullBlock), FT_LOAD_NO_SCALE) == 0;
    if (ok) {
      const double em = ft->units_per_EM;
      advance_em_ = ft->glyph->metrics.horiAdvance / em;
      cell_top_em_ = ft->glyph->metrics.horiBearingY / em;
      cell_height_em_ = ft->glyph->metrics.height / em;
    } else {
      error = "the font " + wanted + " has no full block";
    }
  }
  // The FreeType face may be used only while locked, so its reading ends here, after a failed
  // check too.
  if (ft) cairo_ft_scaled_font_unlock_face(scaled);
  cairo_scaled_font_destroy(scaled);
  return ok;
}

bool PrinterFonts::load(std::string& error) {
  return load_face("Book", regular_, error) && load_face("Bold", bold_, error);
}

}  // namespace dot_matrix
