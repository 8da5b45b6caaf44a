// The printers' module's one exported symbol: the table of its factories (printer_module.h).
// Nothing thrown inside the module leaves it: a factory that fails returns null.
#include "pc/host/printer_module.h"
#include "pc/log/debug_log.h"

namespace pc::host {

namespace {

template <typename Make>
PrinterSink* made(Make make) noexcept {
  try {
    return make().release();
  } catch (...) {
    return nullptr;
  }
}

const PrinterModuleEntries kEntries{
    [](int fd) noexcept { debug_log::adopt(fd); },
    [](const char* queue, const char* title, const char* format) noexcept {
      return made([&] { return cups_sink(queue, title, format); });
    },
    [](const char* folder, const char* printer, dot_matrix::Paper paper) noexcept {
      return made([&] { return pdf_folder_sink(folder, printer, paper); });
    },
    [](const char* queue, const char* title, dot_matrix::Paper paper) noexcept {
      return made([&] { return cups_pdf_sink(queue, title, paper); });
    },
};

}  // namespace

}  // namespace pc::host

__attribute__((visibility("default"))) const pc::host::PrinterModuleEntries* desk_printer_module_v1() {
  return &pc::host::kEntries;
}
