// A host error as a printer's condition: what every sink, in the programs and in the printers'
// module, says when a write or an open fails.
#include <cerrno>
#include <cstring>

#include "pc/host/printers/printer_sink.h"

namespace pc::host {

PrinterFault fault_of(int err, const std::string& what) {
  std::string reason = what + ": " + std::strerror(err);
  switch (err) {
    case ENOSPC:
    case EDQUOT: return {PrinterCondition::out_of_paper, reason};
    case EIO: return {PrinterCondition::io_error, reason};
    default: return {PrinterCondition::off_line, reason};
  }
}

}  // namespace pc::host
