// The printers that need the system's print service (libcups) or the PDF renderer (cairo) live
// in a module of their own, desk-printers.so, so that a program maps those libraries only when a
// setting names such a printer. This is what the module gives (one table behind one C symbol, no
// C++ exception crosses it) and how the programs load it.
#pragma once

#include <memory>
#include <string>

#include "pc/host/printer_sink.h"

namespace pc::host {

// The module's factories. Each returns a sink the module allocated (the caller owns it; its
// virtual destructor is the module's), or null when it could not make one.
struct PrinterModuleEntries {
  // The program's debug log descriptor (-1: none), for the module's own copy of the log.
  void (*adopt_log)(int fd);
  PrinterSink* (*cups_sink)(const char* queue, const char* title, const char* format);
  PrinterSink* (*pdf_folder_sink)(const char* folder, const char* printer, dot_matrix::Paper paper);
  PrinterSink* (*cups_pdf_sink)(const char* queue, const char* title, dot_matrix::Paper paper);
};

// The name of the one symbol the module exports (below); it changes whenever the table or
// PrinterSink does, so that a module of another version is not loaded.
inline constexpr char kPrinterModuleEntry[] = "desk_printer_module_v1";
using PrinterModuleEntry = const PrinterModuleEntries* (*)();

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
  const PrinterModuleEntries* entries() const;
  std::unique_ptr<PrinterSink> made(PrinterSink* sink) const;

  const PrinterModuleEntries* entries_ = nullptr;
  std::string error_;  // why it is not loaded
};

// Where the programs find the module: beside their own executable, in the folder an install puts
// it in (bin/../lib/desk/desk-printers.so); empty when the executable cannot be found.
std::string installed_printer_module_path();
// That module, loaded the first time it is asked for.
const PrinterModule& installed_printer_module();

}  // namespace pc::host

// The module's entry, named kPrinterModuleEntry.
extern "C" const pc::host::PrinterModuleEntries* desk_printer_module_v1();
