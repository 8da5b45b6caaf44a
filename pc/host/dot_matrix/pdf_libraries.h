// The libraries of the PDF printer (cairo, fontconfig, freetype), opened the first time a printout
// is rendered: a program that never renders one neither loads them nor the many libraries they
// pull in (start-up time, memory).
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace dot_matrix {

struct PdfLibraries {
  // fontconfig
  decltype(&::FcNameParse) FcNameParse;
  decltype(&::FcConfigSubstitute) FcConfigSubstitute;
  decltype(&::FcDefaultSubstitute) FcDefaultSubstitute;
  decltype(&::FcFontMatch) FcFontMatch;
  decltype(&::FcPatternDestroy) FcPatternDestroy;
  decltype(&::FcPatternGetString) FcPatternGetString;
  // freetype
  decltype(&::FT_Get_Char_Index) FT_Get_Char_Index;
  decltype(&::FT_Load_Glyph) FT_Load_Glyph;
  // cairo
  decltype(&::cairo_ft_font_face_create_for_pattern) cairo_ft_font_face_create_for_pattern;
  decltype(&::cairo_ft_scaled_font_lock_face) cairo_ft_scaled_font_lock_face;
  decltype(&::cairo_ft_scaled_font_unlock_face) cairo_ft_scaled_font_unlock_face;
  decltype(&::cairo_font_face_destroy) cairo_font_face_destroy;
  decltype(&::cairo_font_options_create) cairo_font_options_create;
  decltype(&::cairo_font_options_destroy) cairo_font_options_destroy;
  decltype(&::cairo_scaled_font_create) cairo_scaled_font_create;
  decltype(&::cairo_scaled_font_destroy) cairo_scaled_font_destroy;
  decltype(&::cairo_matrix_init_scale) cairo_matrix_init_scale;
  decltype(&::cairo_matrix_init_identity) cairo_matrix_init_identity;
  decltype(&::cairo_pdf_surface_create_for_stream) cairo_pdf_surface_create_for_stream;
  decltype(&::cairo_surface_finish) cairo_surface_finish;
  decltype(&::cairo_surface_destroy) cairo_surface_destroy;
  decltype(&::cairo_surface_status) cairo_surface_status;
  decltype(&::cairo_status_to_string) cairo_status_to_string;
  decltype(&::cairo_create) cairo_create;
  decltype(&::cairo_destroy) cairo_destroy;
  decltype(&::cairo_set_font_face) cairo_set_font_face;
  decltype(&::cairo_set_font_matrix) cairo_set_font_matrix;
  decltype(&::cairo_set_source_rgb) cairo_set_source_rgb;
  decltype(&::cairo_show_text_glyphs) cairo_show_text_glyphs;
  decltype(&::cairo_show_page) cairo_show_page;
  decltype(&::cairo_rectangle) cairo_rectangle;
  decltype(&::cairo_fill) cairo_fill;
};

// The libraries, loaded on the first call and kept for the life of the program; null when one
// cannot be loaded, with the reason in `why`.
const PdfLibraries* pdf_libraries(std::string& why);

}  // namespace dot_matrix
