// Status bytes into words.
#include "tools/splc/spool_words.h"

namespace splc {

using namespace status_bits;

namespace {

using JobEntry = pc::link::PrinterReport::JobEntry;

std::string waiting_words(uint16_t n) {
  return std::to_string(n) + (n == 1 ? " character waiting" : " characters waiting");
}

std::size_t count_of(const std::vector<JobEntry>& jobs, pc::link::JobState s) {
  std::size_t n = 0;
  for (const JobEntry& j : jobs) n += j.state == static_cast<uint8_t>(s);
  return n;
}

std::string jobs_words(std::size_t n, const char* what) {
  return std::to_string(n) + (n == 1 ? " job " : " jobs ") + what;
}

}  // namespace

std::string state_words(uint8_t status, uint16_t waiting, const std::vector<JobEntry>& jobs) {
  std::string w = (status & kSwitchedOff) ? "switched off, " : "";
  uint8_t state = status & kState;
  switch (state) {
    case kEmpty:
    case kIdle: {
      std::size_t held = count_of(jobs, pc::link::JobState::held), left = jobs.size() - held;
      w += "idle, ";
      if (held) w += jobs_words(held, "held") + ", ";
      else if (left) w += jobs_words(left, "to print") + ", ";
      if (state == kEmpty) w += "nothing stored since the last clear or new document";
      else if (held || left) w.resize(w.size() - 2);
      else w += "everything printed";
      break;
    }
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

std::string job_words(const JobEntry& j) {
  auto state = static_cast<pc::link::JobState>(j.state);
  std::string w = "job " + std::to_string(j.number) + ": " + pc::link::job_state_name(state) + ", ";
  if (state == pc::link::JobState::printing)
    w += std::to_string(j.sent) + " of " + std::to_string(j.size) + " characters sent";
  else
    w += std::to_string(j.size) + (j.size == 1 ? " character" : " characters");
  if (!j.complete) w += ", more to come from pid " + std::to_string(j.pid);
  w += ", for " + age_words(j.age_s * 1000);
  if (!j.reason.empty()) w += ": " + j.reason;
  return w;
}

std::string jobs_summary(const std::vector<JobEntry>& jobs) {
  std::string w;
  for (auto s : {pc::link::JobState::printing, pc::link::JobState::waiting, pc::link::JobState::held}) {
    std::size_t n = count_of(jobs, s);
    if (!n) continue;
    if (!w.empty()) w += ", ";
    w += std::to_string(n) + " " + pc::link::job_state_name(s);
  }
  return w;
}

}  // namespace splc
