// Draws the virtual printer's pages into a PDF document with cairo, one PDF page per sheet,
// each page as soon as the printer has finished it.
#pragma once

#include <cairo.h>

#include <string>

#include "pc/host/printers/dot_matrix/page.h"
#include "pc/host/printers/dot_matrix/paper.h"
#include "pc/host/printers/dot_matrix/printer_font.h"

namespace dot_matrix {

class PdfWriter {
 public:
  // Writes the document to `fd`, which stays open and stays the caller's.
  PdfWriter(int fd, const Paper& paper, const PrinterFonts& fonts);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  void page(const Page& p);
  // Completes the document. False with a message when it could not be written (a full disk).
  bool finish(std::string& error);
  int pages() const { return pages_; }
  // The host error of the first write that failed (0: none so far).
  int write_error() const { return write_error_; }

 private:
  static cairo_status_t write_out(void* self, const unsigned char* data, unsigned int length);
  void draw(const GlyphRun& run);

  int fd_;
  Paper paper_;
  const PrinterFonts& fonts_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  int pages_ = 0;
  int write_error_ = 0;  // errno of the first write that failed
  bool finished_ = false;
};

}  // namespace dot_matrix
