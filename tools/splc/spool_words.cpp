// Status bytes into words.
#include "tools/splc/spool_words.h"

namespace splc {

using namespace status_bits;

namespace {
std::string waiting_words(uint16_t n) {
  return std::to_string(n) + (n == 1 ? " character waiting" : " characters waiting");
}
}  // namespace

std::string state_words(uint8_t status, uint16_t waiting) {
  std::string w = (status & kSwitchedOff) ? "switched off, " : "";
  uint8_t state = status & kState;
  switch (state) {
    case kEmpty: w += "idle, nothing stored since the last clear or new document"; break;
    case kIdle: w += "idle, everything printed"; break;
    case kPaused: w += "paused, " + waiting_words(waiting); break;
    default: w += "printing, " + waiting_words(waiting); break;
  }
  // The marks are reported in the idle and paused states only.
  if (state == kIdle || state == kPaused) {
    bool doc = status & kDocMark, page = status & kPageMark;
    if (doc && page) w += ", can reprint the page and the document";
    else if (doc) w += ", can reprint the document";
    else if (page) w += ", can reprint the page";
  }
  return w;
}

std::string refusal_reason(uint8_t function, uint8_t status) {
  uint8_t state = status & kState;
  if ((status & kSwitchedOff) && function != fn::kSwitchOn) return "the print buffer is switched off";
  switch (function) {
    case fn::kResume:
      return state == kPrinting ? "it is printing already" : "the print buffer is busy";
    case fn::kReprintPage:
    case fn::kReprintDocument: {
      bool page = function == fn::kReprintPage;
      if (state == kPrinting) return "it is printing; pause it first";
      if (state == kEmpty) return "nothing has been stored since the last clear or new document";
      if (!(status & (page ? kPageMark : kDocMark)))
        return page ? "the last page has been overwritten by newer text"
                    : "the document has been overwritten by newer text";
      return page ? "nothing has been stored since the last page began" : "nothing has been stored since the document began";
    }
    case fn::kNewDocument: return "the buffer is full";
    default: return "the print buffer is busy feeding the printer";
  }
}

std::string printer_failure(uint8_t bios_status) {
  if (bios_status & 0x20) return "the printer is out of paper";
  if (bios_status & 0x08) return "the printer reports an I/O error (off line)";
  return "the printer does not answer (time-out, or no printer there)";
}

}  // namespace splc
