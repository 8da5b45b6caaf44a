// Loading the printers' module (printer_module.h) and the sinks the programs make through it:
// the module comes only from the folder beside the executable's own file, never from a path that
// the environment or the current folder could name; a module that cannot be loaded (missing, of
// another version, or the print service's or the renderer's library missing) makes every such
// printer off line with the reason.
#include "pc/host/printers/printer_module.h"

#include <dlfcn.h>

#include <utility>

#include "pc/host/own_folder.h"
#include "pc/log/debug_log.h"

namespace pc::host {

namespace {

// A printer of the module when the module is not there: off line with the reason, always.
class UnloadedSink : public PrinterSink {
 public:
  explicit UnloadedSink(std::string reason) : fault_{PrinterCondition::off_line, std::move(reason)} {}
  bool begin_job(PrinterFault& fault) override { return fault = fault_, false; }
  long write(const char*, std::size_t, int, PrinterFault& fault) override { return fault = fault_, -1; }
  bool end_job(PrinterFault& fault) override { return fault = fault_, false; }
  void cancel_job() override {}
  PrinterFault probe() override { return fault_; }
  bool probe_tells_all() const override { return true; }

 private:
  PrinterFault fault_;
};

// A printer the module made, through its table.
class ModuleSink : public PrinterSink {
 public:
  ModuleSink(const desk_printer_module_table& table, desk_printer* printer) : table_(table), printer_(printer) {}
  ~ModuleSink() override { table_.close(printer_); }
  ModuleSink(const ModuleSink&) = delete;
  ModuleSink& operator=(const ModuleSink&) = delete;

  bool begin_job(PrinterFault& fault) override {
    desk_printer_fault f{};
    return kept(table_.begin_job(printer_, &f) != 0, f, fault);
  }
  long write(const char* data, std::size_t n, int timeout_ms, PrinterFault& fault) override {
    desk_printer_fault f{};
    long took = table_.write(printer_, data, n, timeout_ms, &f);
    kept(took >= 0, f, fault);
    return took;
  }
  bool end_job(PrinterFault& fault) override {
    desk_printer_fault f{};
    return kept(table_.end_job(printer_, &f) != 0, f, fault);
  }
  void cancel_job() override { table_.cancel_job(printer_); }
  void interrupt() override { table_.interrupt(printer_); }
  PrinterFault probe() override { return taken(table_.probe(printer_)); }
  bool quick_probe() const override { return table_.quick_probe(printer_) != 0; }
  bool probe_tells_all() const override { return table_.probe_tells_all(printer_) != 0; }

 private:
  // The module's fault as the programs keep it; its text handed back.
  PrinterFault taken(desk_printer_fault f) const {
    PrinterFault fault{static_cast<PrinterCondition>(f.condition), f.reason ? f.reason : ""};
    table_.free_reason(f.reason);
    return fault;
  }
  // `ok`, with the module's fault in `fault` when it is not.
  bool kept(bool ok, desk_printer_fault f, PrinterFault& fault) const {
    if (ok)
      table_.free_reason(f.reason);
    else
      fault = taken(f);
    return ok;
  }

  const desk_printer_module_table& table_;
  desk_printer* printer_;
};

desk_printer_paper c_paper(dot_matrix::Paper paper) { return {paper.name, paper.width_pt, paper.height_pt}; }

std::string dl_error_text() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

}  // namespace

PrinterModule PrinterModule::load(const std::string& path) {
  PrinterModule module;
  if (path.empty()) {
    module.error_ = "the program's own file cannot be found";
  } else if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    using Entry = const desk_printer_module_table* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, DESK_PRINTER_MODULE_ENTRY));
    const desk_printer_module_table* table = entry ? entry() : nullptr;
    if (!entry) {
      module.error_ = dl_error_text();
    } else if (!table) {
      module.error_ = path + " gives no table of printers";
    } else if (table->version != DESK_PRINTER_MODULE_VERSION) {
      module.error_ = path + " is of version " + std::to_string(table->version) + ", the program needs version " +
                      std::to_string(DESK_PRINTER_MODULE_VERSION);
    } else {
      module.table_ = table;
    }
    if (!module.table_) dlclose(handle);
  } else {
    module.error_ = dl_error_text();
  }
  if (!module.table_) debug_log::write("printer", "the print service module cannot be loaded: " + module.error_);
  return module;
}

// The module writes to the log the program writes to now: a resident host opens its own after
// the fork.
const desk_printer_module_table* PrinterModule::table() const {
  if (table_) table_->adopt_log(debug_log::descriptor());
  return table_;
}

std::unique_ptr<PrinterSink> PrinterModule::made(desk_printer* printer) const {
  if (!table_) return std::make_unique<UnloadedSink>("the print service module cannot be loaded: " + error_);
  if (!printer) return std::make_unique<UnloadedSink>("the print service module cannot make the printer (out of memory)");
  return std::make_unique<ModuleSink>(*table_, printer);
}

std::unique_ptr<PrinterSink> PrinterModule::cups_sink(const std::string& queue, const std::string& title,
                                                      const std::string& format) const {
  const desk_printer_module_table* t = table();
  return made(t ? t->cups_printer(queue.c_str(), title.c_str(), format.c_str()) : nullptr);
}

std::unique_ptr<PrinterSink> PrinterModule::pdf_folder_sink(const std::string& folder, const std::string& printer,
                                                            dot_matrix::Paper paper) const {
  const desk_printer_module_table* t = table();
  return made(t ? t->pdf_folder_printer(folder.c_str(), printer.c_str(), c_paper(paper)) : nullptr);
}

std::unique_ptr<PrinterSink> PrinterModule::cups_pdf_sink(const std::string& queue, const std::string& title,
                                                          dot_matrix::Paper paper) const {
  const desk_printer_module_table* t = table();
  return made(t ? t->cups_pdf_printer(queue.c_str(), title.c_str(), c_paper(paper)) : nullptr);
}

std::string installed_printer_module_path() { return beside_own_folder(DESK_PRINTER_MODULE_FROM_BIN); }

const PrinterModule& installed_printer_module() {
  static const PrinterModule module = PrinterModule::load(installed_printer_module_path());
  return module;
}

std::unique_ptr<PrinterSink> cups_sink(std::string queue, std::string title, std::string format) {
  return installed_printer_module().cups_sink(queue, title, format);
}

std::unique_ptr<PrinterSink> pdf_folder_sink(std::string folder, std::string printer, dot_matrix::Paper paper) {
  return installed_printer_module().pdf_folder_sink(folder, printer, paper);
}

std::unique_ptr<PrinterSink> cups_pdf_sink(std::string queue, std::string title, dot_matrix::Paper paper) {
  return installed_printer_module().cups_pdf_sink(queue, title, paper);
}

}  // namespace pc::host
