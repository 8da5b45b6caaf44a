// Opens cairo, fontconfig and freetype on first use and looks up the calls the PDF printer makes.
#include "pc/host/dot_matrix/pdf_libraries.h"

#include "pc/host/library_calls.h"

namespace dot_matrix {

namespace {

struct Loaded {
  PdfLibraries calls{};
  bool ok = false;
  std::string why;
};

Loaded load() {
  Loaded l;
  PdfLibraries& c = l.calls;
  pc::host::LibraryCalls fc("libfontconfig.so.1");
  bool fc_ok = fc.find("FcNameParse", c.FcNameParse) && fc.find("FcConfigSubstitute", c.FcConfigSubstitute) &&
               fc.find("FcDefaultSubstitute", c.FcDefaultSubstitute) && fc.find("FcFontMatch", c.FcFontMatch) &&
               fc.find("FcPatternDestroy", c.FcPatternDestroy) && fc.find("FcPatternGetString", c.FcPatternGetString);
  if (!fc_ok) return l.why = fc.why(), l;
  pc::host::LibraryCalls ft("libfreetype.so.6");
  bool ft_ok = ft.find("FT_Get_Char_Index", c.FT_Get_Char_Index) && ft.find("FT_Load_Glyph", c.FT_Load_Glyph);
  if (!ft_ok) return l.why = ft.why(), l;
  pc::host::LibraryCalls ca("libcairo.so.2");
  l.ok = ca.find("cairo_ft_font_face_create_for_pattern", c.cairo_ft_font_face_create_for_pattern) &&
         ca.find("cairo_ft_scaled_font_lock_face", c.cairo_ft_scaled_font_lock_face) &&
         ca.find("cairo_ft_scaled_font_unlock_face", c.cairo_ft_scaled_font_unlock_face) &&
         ca.find("cairo_font_face_destroy", c.cairo_font_face_destroy) &&
         ca.find("cairo_font_options_create", c.cairo_font_options_create) &&
         ca.find("cairo_font_options_destroy", c.cairo_font_options_destroy) &&
         ca.find("cairo_scaled_font_create", c.cairo_scaled_font_create) &&
         ca.find("cairo_scaled_font_destroy", c.cairo_scaled_font_destroy) &&
         ca.find("cairo_matrix_init_scale", c.cairo_matrix_init_scale) &&
         ca.find("cairo_matrix_init_identity", c.cairo_matrix_init_identity) &&
         ca.find("cairo_pdf_surface_create_for_stream", c.cairo_pdf_surface_create_for_stream) &&
         ca.find("cairo_surface_finish", c.cairo_surface_finish) &&
         ca.find("cairo_surface_destroy", c.cairo_surface_destroy) &&
         ca.find("cairo_surface_status", c.cairo_surface_status) &&
         ca.find("cairo_status_to_string", c.cairo_status_to_string) && ca.find("cairo_create", c.cairo_create) &&
         ca.find("cairo_destroy", c.cairo_destroy) && ca.find("cairo_set_font_face", c.cairo_set_font_face) &&
         ca.find("cairo_set_font_matrix", c.cairo_set_font_matrix) &&
         ca.find("cairo_set_source_rgb", c.cairo_set_source_rgb) &&
         ca.find("cairo_show_text_glyphs", c.cairo_show_text_glyphs) &&
         ca.find("cairo_show_page", c.cairo_show_page) && ca.find("cairo_rectangle", c.cairo_rectangle) &&
         ca.find("cairo_fill", c.cairo_fill);
  l.why = ca.why();
  return l;
}

}  // namespace

const PdfLibraries* pdf_libraries(std::string& why) {
  static const Loaded loaded = load();
  why = loaded.why;
  return loaded.ok ? &loaded.calls : nullptr;
}

}  // namespace dot_matrix
