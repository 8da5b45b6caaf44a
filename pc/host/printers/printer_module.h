// The printers that need the system's print service (libcups) or the PDF renderer (cairo) live
// in a module of their own, desk-printers.so, so that a program maps those libraries only when a
// setting names such a printer. This is how the programs load it: its table of C functions
// (printer_module_table.h), of the version they were built with, whose printers they wrap as
// sinks.
#pragma once

#include <memory>
#include <string>

#include "pc/host/printers/printer_module_table.h"
#include "pc/host/printers/printer_sink.h"

namespace pc::host {

// A loaded module, or why it could not be loaded; it stays loaded for the rest of the process.
class PrinterModule {
 public:
  // Loads the module at `path` (an absolute path: nothing is searched).
  static PrinterModule load(const std::string& path);

  // The sinks; when the module is not there, a sink that is off line with the reason.
  std::unique_ptr<PrinterSink> cups_sink(const std::string& queue, const std::string& title,
                                         const std::string& format) const;
  std::unique_ptr<PrinterSink> pdf_folder_sink(const std::string& folder, const std::string& printer,
                                               dot_matrix::Paper paper) const;
  std::unique_ptr<PrinterSink> cups_pdf_sink(const std::string& queue, const std::string& title,
                                             dot_matrix::Paper paper) const;

 private:
  const desk_printer_module_table* table() const;
  std::unique_ptr<PrinterSink> made(desk_printer* printer) const;

  const desk_printer_module_table* table_ = nullptr;
  std::string error_;  // why it is not loaded
};

// Where the programs find the module: beside their own executable, in the folder an install puts
// it in (bin/../lib/desk/desk-printers.so); empty when the executable cannot be found.
std::string installed_printer_module_path();
// That module, loaded the first time it is asked for.
const PrinterModule& installed_printer_module();

}  // namespace pc::host
