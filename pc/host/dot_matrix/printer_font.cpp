// Finding the printer's faces with fontconfig and checking that they cover code page 437.
#include "pc/host/dot_matrix/printer_font.h"

#include <cstdio>

#include "pc/machine/cp437.h"

namespace dot_matrix {

namespace {

constexpr char32_t kFullBlock = U'\u2588';

std::string hex_of(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

PrinterFonts::~PrinterFonts() {
  if (regular_.face) lib_->cairo_font_face_destroy(regular_.face);
  if (bold_.face) lib_->cairo_font_face_destroy(bold_.face);
}

bool PrinterFonts::load_face(const char* style, Face& into, std::string& error) {
  std::string wanted = std::string(kFamily) + ":style=" + style;
  FcPattern* pattern = lib_->FcNameParse(reinterpret_cast<const FcChar8*>(wanted.c_str()));
  lib_->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  lib_->FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = lib_->FcFontMatch(nullptr, pattern, &result);
  lib_->FcPatternDestroy(pattern);
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  if (!match || lib_->FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch ||
      std::string(reinterpret_cast<char*>(family)) != kFamily ||
      lib_->FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    if (match) lib_->FcPatternDestroy(match);
    error = "the font " + wanted + " is not installed (Debian package fonts-dejavu-core)";
    return false;
  }
  into.face = lib_->cairo_ft_font_face_create_for_pattern(match);
  lib_->FcPatternDestroy(match);

  // A scaled font lends its FreeType face for the glyph table and the metrics.
  cairo_matrix_t size, identity;
  lib_->cairo_matrix_init_scale(&size, 12, 12);
  lib_->cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = lib_->cairo_font_options_create();
  cairo_scaled_font_t* scaled = lib_->cairo_scaled_font_create(into.face, &size, &identity, options);
  lib_->cairo_font_options_destroy(options);
  FT_Face ft = lib_->cairo_ft_scaled_font_lock_face(scaled);
  bool ok = ft != nullptr;
  if (!ok) error = "the font " + wanted + " cannot be read";
  for (int ch = 0x20; ok && ch < 0x100; ++ch) {
    into.glyphs[ch] = lib_->FT_Get_Char_Index(ft, pc::kCp437[ch]);
    if (into.glyphs[ch] == 0 && ch != 0x20) {
      error = "the font " + wanted + " has no glyph for " + hex_of(pc::kCp437[ch]);
      ok = false;
    }
  }
  if (ok && &into == &regular_) {
    ok = lib_->FT_Load_Glyph(ft, lib_->FT_Get_Char_Index(ft, kFullBlock), FT_LOAD_NO_SCALE) == 0;
    if (ok) {
      const double em = ft->units_per_EM;
      advance_em_ = ft->glyph->metrics.horiAdvance / em;
      cell_top_em_ = ft->glyph->metrics.horiBearingY / em;
      cell_height_em_ = ft->glyph->metrics.height / em;
    } else {
      error = "the font " + wanted + " has no full block";
    }
  }
  if (ft) lib_->cairo_ft_scaled_font_unlock_face(scaled);
  lib_->cairo_scaled_font_destroy(scaled);
  return ok;
}

bool PrinterFonts::load(std::string& error) {
  std::string why;
  lib_ = pdf_libraries(why);
  if (!lib_) {
    error = "cannot load the libraries that render printouts: " + why;
    return false;
  }
  return load_face("Book", regular_, error) && load_face("Bold", bold_, error);
}

}  // namespace dot_matrix
