// The print service's printer as the module's rendering printer uses it: a sender that keeps the
// printout itself (the rendered PDF in its file) and sends it again whole, so that the printer
// need not keep a copy of what a job was sent, as cups_sink's printer does.
#pragma once

#include <memory>
#include <string>

#include "pc/host/printers/printer_sink.h"

namespace pc::host {

std::unique_ptr<PrinterSink> cups_sink_keeping_no_copy(std::string queue, std::string title, std::string format);

}  // namespace pc::host
