// A printout from the byte stream to the finished PDF document.
#include "pc/host/printers/dot_matrix/pdf_printout.h"

namespace dot_matrix {

PdfPrintout::PdfPrintout(int fd, const Paper& paper, const PrinterFonts& fonts)
    : pdf_(fd, paper, fonts), printer_(form_of(paper), [this](const Page& p) { pdf_.page(p); }) {}

int PdfPrintout::finish(std::string& error) {
  printer_.finish();
  return pdf_.finish(error) ? pdf_.pages() : -1;
}

}  // namespace dot_matrix
