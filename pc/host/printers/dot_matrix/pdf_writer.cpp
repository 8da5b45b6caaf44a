// A page of glyph runs on a PDF page: each run is one text object with its glyphs placed cell
// by cell (so text extraction reads the characters), stretched to the run's pitch and height.
#include "pc/host/printers/dot_matrix/pdf_writer.h"

#include <cairo-pdf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "pc/machine/cp437.h"

namespace dot_matrix {

namespace {

// Draws finished pages on a cairo PDF surface, whose output comes back through write_out to the
// file descriptor. page() draws the runs and ends the sheet, but the document is complete only
// once finish() has closed the surface. The first failed write is remembered and stops further
// output; page() does not report it, so the caller learns of it from write_error() or finish().
constexpr double kPtAcross = 72.0 / kUnitsPerInchAcross;
constexpr double kPtDown = 72.0 / kUnitsPerInchDown;
// The underline is the head's lowest pin: a dot high, at the bottom of the 9-pin matrix.
constexpr double kUnderlineTopPt = 9.5, kUnderlinePt = 0.9;

}  // namespace

PdfWriter::PdfWriter(int fd, const Paper& paper, const PrinterFonts& fonts)
    : fd_(fd),
      paper_(paper),
      fonts_(fonts),
      surface_(cairo_pdf_surface_create_for_stream(write_out, this, paper.width_pt, paper.height_pt)),
      cr_(cairo_create(surface_)) {}

// Destroying a surface that was not finished finishes it, which can still call write_out, so the
// descriptor must stay open until then.
PdfWriter::~PdfWriter() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

cairo_status_t PdfWriter::write_out(void* self, const unsigned char* data, unsigned int length) {
  auto* w = static_cast<PdfWriter*>(self);
  if (w->write_error_) return CAIRO_STATUS_WRITE_ERROR;
  while (length > 0) {
    ssize_t n = ::write(w->fd_, data, length);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing would repeat forever here, so it ends the output as a full disk.
    if (n <= 0) {
      w->write_error_ = n < 0 ? errno : ENOSPC;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

void PdfWriter::draw(const GlyphRun& run) {
  const Style& s = run.style;
  const bool bold = s.emphasized || s.double_strike;
  const double cell_w = s.advance * kPtAcross;
  const double cell_h = kCellHeight * kPtDown / (s.script == Script::none ? 1 : 2);
  const double left = left_of_line_pt(paper_) + run.x * kPtAcross;
  const double line_top = top_of_form_pt() + run.y * kPtDown;
  const double cell_top = line_top + (s.script == Script::sub ? cell_h : 0);

  cairo_matrix_t m;
  // Scales the em so that the font's cell fills the printed cell, across and down separately: a
  // pica cell is 12 * 0.6 = 7.2 pt wide and 36 / 3 = 12 pt high, or 6 pt high in superscript and
  // subscript.
  cairo_matrix_init_scale(&m, cell_w / fonts_.advance_em(), cell_h / fonts_.cell_height_em());
  cairo_set_font_face(cr_, fonts_.face(bold));
  cairo_set_font_matrix(cr_, &m);

  const double baseline = cell_top + fonts_.cell_top_em() * m.yy;
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    auto ch = static_cast<uint8_t>(run.text[i]);
    std::size_t before = utf8.size();
    pc::append_utf8(utf8, pc::kCp437[ch]);
    glyphs.push_back({fonts_.glyph(ch, bold), left + static_cast<double>(i) * cell_w, baseline});
    // Ties one glyph to the UTF-8 bytes just appended for it: 1 byte for an ASCII letter, 3 for a
    // character such as U+2500.
    clusters.push_back({static_cast<int>(utf8.size() - before), 1});
  }
  cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                         static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                         static_cast<cairo_text_cluster_flags_t>(0));
  if (s.underline) {
    // Measured from the top of the line and not of the cell, so the underline keeps its height
    // under a subscript.
    cairo_rectangle(cr_, left, line_top + kUnderlineTopPt, run.end_x() * kPtAcross - run.x * kPtAcross, kUnderlinePt);
    cairo_fill(cr_);
  }
}

void PdfWriter::page(const Page& p) {
  cairo_set_source_rgb(cr_, 0, 0, 0);
  for (const GlyphRun& run : p.runs) draw(run);
  cairo_show_page(cr_);
  ++pages_;
}

bool PdfWriter::finish(std::string& error) {
  if (!finished_) {
    // Finishing sends the rest of the document through write_out, so errors are looked at only
    // afterwards; the flag lets a second call report the outcome again.
    cairo_surface_finish(surface_);
    finished_ = true;
  }
  if (write_error_) {
    error = std::strerror(write_error_);
    return false;
  }
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(cairo_surface_status(surface_));
    return false;
  }
  return true;
}

}  // namespace dot_matrix
