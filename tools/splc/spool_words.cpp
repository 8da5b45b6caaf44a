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
    case fn::kResume: return state == kPrinting ? "it is printing already" : "the print buffer is busy";
    case fn::kReprintPage:
    case fn::kReprintDocument: {
      bool page = function == fn::kReprintPage;
      if (state == kPrinting) return "it is printing; pause it first";
      if (state == kEmpty) return "nothing has been stored since the last clear or new document";
      if (!(status & (page ? kPageMark : kDocMark)))
        return page ? "the last page has been overwritten by newer text"
                    : "the document has been overwritten by newer text";
      return page ? "nothing has been stored since the last page began"
                  : "nothing has been stored since the document began";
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

namespace {
std::string age_words(uint32_t ms) {
  uint32_t s = ms / 1000;
  if (s < 120) return std::to_string(s) + " s";
  if (s < 7200) return std::to_string(s / 60) + " min";
  return std::to_string(s / 3600) + " h";
}
}  // namespace

std::string printer_lines(const pc::link::PrinterReport& r) {
  if (r.setting.empty()) return "printer: none\n";
  std::string w = "printer " + r.setting + ": " + r.state;
  if (!r.reason.empty()) w += " (" + r.reason + ")";
  w += "\n";
  if (!r.last_error.empty()) w += "  last error, " + age_words(r.last_error_age_ms) + " ago: " + r.last_error + "\n";
  return w;
}

std::string printout_words(const pc::link::PrinterReport::Printout& p) {
  using Flag = pc::link::PrinterReport::Printout;
  std::string w;
  if (p.flags & (Flag::waiting_turn | Flag::waiting_room)) {
    w = (p.flags & Flag::waiting_turn) ? "waiting for its turn, " : "waiting for room, ";
    w += std::to_string(p.written) + " of " + std::to_string(p.accepted) + " characters taken";
  } else {
    w = "printout " + std::to_string(p.number) + ": " + ((p.flags & Flag::printing) ? "printing" : "waiting") + ", " +
        std::to_string(p.written) + " of " + std::to_string(p.accepted) + " characters sent";
    if (!(p.flags & Flag::complete)) w += ", more may follow";
    w += ", for " + age_words(p.age_ms);
  }
  if (p.pid) w += ", by pid " + std::to_string(p.pid);
  return w;
}

}  // namespace splc
