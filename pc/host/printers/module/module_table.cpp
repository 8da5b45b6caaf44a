// The printers' module's one exported symbol: its table of C functions (printer_module_table.h)
// over the module's own printer sinks. Nothing thrown inside the module leaves it: a maker that
// fails returns null, a call that fails says so in its fault.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "pc/host/printers/printer_module_table.h"
#include "pc/host/printers/printer_sink.h"
#include "pc/log/debug_log.h"

// The handle the programs hold: one of the module's sinks.
struct desk_printer {
  std::unique_ptr<pc::host::PrinterSink> sink;
};

namespace pc::host {

namespace {

static_assert(DESK_PRINTER_READY == static_cast<int>(PrinterCondition::ready) &&
              DESK_PRINTER_BUSY == static_cast<int>(PrinterCondition::busy) &&
              DESK_PRINTER_OUT_OF_PAPER == static_cast<int>(PrinterCondition::out_of_paper) &&
              DESK_PRINTER_OFF_LINE == static_cast<int>(PrinterCondition::off_line) &&
              DESK_PRINTER_IO_ERROR == static_cast<int>(PrinterCondition::io_error));

// A fault as the table gives it: the reason a copy in C's memory (null when ready, or when there
// is no memory for it).
desk_printer_fault c_fault(const PrinterFault& f) noexcept {
  return {static_cast<int>(f.condition), f.ok() ? nullptr : strdup(f.reason.c_str())};
}

// What a call says that ran out of memory inside the module.
desk_printer_fault out_of_memory() noexcept {
  return {DESK_PRINTER_IO_ERROR, strdup("the print service module ran out of memory")};
}

dot_matrix::Paper paper_of(desk_printer_paper p) { return {p.name, p.width_pt, p.height_pt}; }

template <typename Make>
desk_printer* made(Make make) noexcept {
  try {
    return new desk_printer{make()};
  } catch (...) {
    return nullptr;
  }
}

// Runs a step of a job; when it fails (gives `failed`), its fault goes to `out`.
template <typename Result, typename Call>
Result step(desk_printer_fault* out, Result failed, Call call) noexcept {
  try {
    PrinterFault fault;
    Result result = call(fault);
    if (result == failed) *out = c_fault(fault);
    return result;
  } catch (...) {
    *out = out_of_memory();
    return failed;
  }
}

template <typename Call>
void quietly(Call call) noexcept {
  try {
    call();
  } catch (...) {
  }
}

constexpr desk_printer_module_table kTable{
    .version = DESK_PRINTER_MODULE_VERSION,
    .adopt_log = [](int fd) noexcept { debug_log::adopt(fd); },
    .cups_printer = [](const char* queue, const char* title, const char* format) noexcept {
      return made([&] { return cups_sink(queue, title, format); });
    },
    .pdf_folder_printer = [](const char* folder, const char* printer, desk_printer_paper paper) noexcept {
      return made([&] { return pdf_folder_sink(folder, printer, paper_of(paper)); });
    },
    .cups_pdf_printer = [](const char* queue, const char* title, desk_printer_paper paper) noexcept {
      return made([&] { return cups_pdf_sink(queue, title, paper_of(paper)); });
    },
    .close = [](desk_printer* p) noexcept { delete p; },
    .begin_job = [](desk_printer* p, desk_printer_fault* out) noexcept {
      return step(out, 0, [p](PrinterFault& f) { return p->sink->begin_job(f) ? 1 : 0; });
    },
    .write = [](desk_printer* p, const char* data, size_t n, int timeout_ms, desk_printer_fault* out) noexcept {
      return step(out, -1L, [&](PrinterFault& f) {
        long took = p->sink->write(data, n, timeout_ms, f);
        return took < 0 ? -1L : took;
      });
    },
    .end_job = [](desk_printer* p, desk_printer_fault* out) noexcept {
      return step(out, 0, [p](PrinterFault& f) { return p->sink->end_job(f) ? 1 : 0; });
    },
    .cancel_job = [](desk_printer* p) noexcept { quietly([p] { p->sink->cancel_job(); }); },
    .interrupt = [](desk_printer* p) noexcept { quietly([p] { p->sink->interrupt(); }); },
    .probe = [](desk_printer* p) noexcept {
      try {
        return c_fault(p->sink->probe());
      } catch (...) {
        return out_of_memory();
      }
    },
    .quick_probe = [](const desk_printer* p) noexcept { return p->sink->quick_probe() ? 1 : 0; },
    .probe_tells_all = [](const desk_printer* p) noexcept { return p->sink->probe_tells_all() ? 1 : 0; },
    .free_reason = [](char* reason) noexcept { std::free(reason); },
};

}  // namespace

}  // namespace pc::host

extern "C" __attribute__((visibility("default"))) const desk_printer_module_table* desk_printer_module() {
  return &pc::host::kTable;
}
