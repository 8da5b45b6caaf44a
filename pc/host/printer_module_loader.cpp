// Loading the printers' module (printer_module.h) and the sinks the programs make through it:
// the module comes only from the folder beside the executable's own file, never from a path that
// the environment or the current folder could name; a module that cannot be loaded (missing, or
// the print service's or the renderer's library missing) makes every such printer off line with
// the reason.
#include "pc/host/printer_module.h"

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
    auto entry = reinterpret_cast<PrinterModuleEntry>(dlsym(handle, kPrinterModuleEntry));
    if (entry) {
      module.entries_ = entry();
    } else {
      module.error_ = dl_error_text();
      dlclose(handle);
    }
  } else {
    module.error_ = dl_error_text();
  }
  if (!module.entries_) debug_log::write("printer", "the print service module cannot be loaded: " + module.error_);
  return module;
}

// The module writes to the log the program writes to now: a resident host opens its own after
// the fork.
const PrinterModuleEntries* PrinterModule::entries() const {
  if (entries_) entries_->adopt_log(debug_log::descriptor());
  return entries_;
}

std::unique_ptr<PrinterSink> PrinterModule::made(PrinterSink* sink) const {
  if (!entries_) return std::make_unique<UnloadedSink>("the print service module cannot be loaded: " + error_);
  if (!sink) return std::make_unique<UnloadedSink>("the print service module cannot make the printer (out of memory)");
  return std::unique_ptr<PrinterSink>(sink);
}

std::unique_ptr<PrinterSink> PrinterModule::cups_sink(const std::string& queue, const std::string& title,
                                                      const std::string& format) const {
  const PrinterModuleEntries* e = entries();
  return made(e ? e->cups_sink(queue.c_str(), title.c_str(), format.c_str()) : nullptr);
}

std::unique_ptr<PrinterSink> PrinterModule::pdf_folder_sink(const std::string& folder, const std::string& printer,
                                                            dot_matrix::Paper paper) const {
  const PrinterModuleEntries* e = entries();
  return made(e ? e->pdf_folder_sink(folder.c_str(), printer.c_str(), paper) : nullptr);
}

std::unique_ptr<PrinterSink> PrinterModule::cups_pdf_sink(const std::string& queue, const std::string& title,
                                                          dot_matrix::Paper paper) const {
  const PrinterModuleEntries* e = entries();
  return made(e ? e->cups_pdf_sink(queue.c_str(), title.c_str(), paper) : nullptr);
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
