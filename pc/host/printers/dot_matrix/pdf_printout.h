// One printout on the virtual printer into a PDF document: the stream goes through the
// interpreter, and each page it completes is drawn into the document at once.
#pragma once

#include <string>
#include <string_view>

#include "pc/host/printers/dot_matrix/interpreter.h"
#include "pc/host/printers/dot_matrix/paper.h"
#include "pc/host/printers/dot_matrix/pdf_writer.h"
#include "pc/host/printers/dot_matrix/printer_font.h"

namespace dot_matrix {

class PdfPrintout {
 public:
  // The document goes to `fd`, which stays open and stays the caller's.
  PdfPrintout(int fd, const Paper& paper, const PrinterFonts& fonts);

  void feed(std::string_view bytes) { printer_.feed(bytes); }
  // The host error of the first write that failed (0: none so far).
  int write_error() const { return pdf_.write_error(); }
  // Completes the document: its number of pages (0: nothing was printed), or -1 with a message
  // in `error` when it could not be written.
  int finish(std::string& error);

 private:
  PdfWriter pdf_;
  Interpreter printer_;
};

}  // namespace dot_matrix
