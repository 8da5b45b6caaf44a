// splc's actions.
#include "tools/splc/splc.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "pc/link/job_files.h"
#include "tools/splc/spool_words.h"

namespace splc {

namespace {

using pc::link::LinkClient;
using pc::Regs;

constexpr std::size_t kChunk = 16384;

struct Answer {
  bool copy = false;  // a print buffer answered (AH = 0)
  uint8_t status = 0;
  uint16_t waiting = 0;
};

// An extended function for printer `index` (0-2); false when the host has gone.
bool call(LinkClient& host, int index, uint8_t function, Answer& a) {
  Regs r;
  r.set_ah(function);
  r.dx = static_cast<uint16_t>(index);
  if (!host.interrupt(0x17, r)) return false;
  a.copy = r.ah() == 0;
  a.status = r.al();
  a.waiting = r.bx;
  return true;
}

std::string printer_name(int index) { return "LPT" + std::to_string(index + 1); }

struct Lost {};  // the host went away in the middle

pc::link::PrinterReport printer_report(LinkClient& host, int index) {
  pc::link::PrinterReport r;
  if (!host.printer_report(static_cast<uint8_t>(index), r)) throw Lost{};
  return r;
}

// The buffer's state, and under it the printer's (its target, its state and the last error)
// and its jobs.
int show_status(LinkClient& host, const Command& cmd, std::ostream& out, std::ostream&) {
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    if (cmd.printer && *cmd.printer != i + 1) continue;
    Answer a;
    if (!call(host, i, fn::kQuery, a)) throw Lost{};
    pc::link::PrinterReport p = printer_report(host, i);
    bool paused = (a.status & status_bits::kState) == status_bits::kPaused;
    if (a.copy && (a.status & status_bits::kDone)) {
      out << printer_name(i) << ": " << state_words(a.status, a.waiting, p.jobs);
      if (paused && !p.reason.empty()) out << " (" << p.state << ": " << p.reason << ")";
      out << "\n";
      any = true;
    } else {
      out << printer_name(i) << ": no print buffer\n";
    }
    out << "  " << printer_lines(p);
    if (!p.jobs.empty()) out << "  jobs: " << jobs_summary(p.jobs) << "\n";
  }
  return any ? kDone : kNoBuffer;
}

// Each printer's jobs, and what its print buffer holds besides (a reprint).
int show_jobs(LinkClient& host, const Command& cmd, std::ostream& out) {
  for (int i = 0; i < 3; ++i) {
    if (cmd.printer && *cmd.printer != i + 1) continue;
    pc::link::PrinterReport p = printer_report(host, i);
    if (p.setting.empty() && p.jobs.empty()) continue;  // jobs a host before left for it are shown
    Answer a;
    if (!call(host, i, fn::kQuery, a)) throw Lost{};
    bool buffered = a.copy && (a.status & status_bits::kDone) && a.waiting > 0;
    out << printer_name(i) << " (" << (p.setting.empty() ? "no printer" : p.setting) << "):";
    if (p.jobs.empty() && !buffered) out << " no jobs";
    out << "\n";
    for (const auto& job : p.jobs) out << "  " << job_words(job) << "\n";
    if (buffered) out << "  in the print buffer: " << a.waiting << (a.waiting == 1 ? " character" : " characters") << "\n";
  }
  return kDone;
}

int job_action(LinkClient& host, const Command& cmd, std::ostream& out, std::ostream& err) {
  int index = cmd.printer.value_or(1) - 1;
  pc::link::JobActionRequest req;
  req.action = cmd.action == Action::cancel ? pc::link::JobAction::cancel : pc::link::JobAction::retry;
  req.printer = static_cast<uint8_t>(index);
  req.number = cmd.job;
  uint32_t count = 0;
  if (!host.job_action(req, count)) throw Lost{};
  const char* done = cmd.action == Action::cancel ? "cancelled" : "sent again";
  if (count == 0) {
    if (cmd.job) err << "splc: no job " << cmd.job << (cmd.action == Action::retry ? " is held\n" : "\n");
    else err << "splc: " << printer_name(index) << (cmd.action == Action::retry ? " holds no job\n" : " has no job\n");
    return kNoJob;
  }
  if (cmd.job) out << "job " << cmd.job << " " << done << "\n";
  else out << printer_name(index) << ": " << count << (count == 1 ? " job " : " jobs ") << done << "\n";
  return kDone;
}

uint8_t function_of(Action a) {
  switch (a) {
    case Action::pause: return fn::kPause;
    case Action::resume: return fn::kResume;
    case Action::reprint_page: return fn::kReprintPage;
    case Action::reprint_document: return fn::kReprintDocument;
    case Action::clear: return fn::kClear;
    case Action::new_document: return fn::kNewDocument;
    case Action::switch_off: return fn::kSwitchOff;
    default: return fn::kSwitchOn;
  }
}

int carry_out(LinkClient& host, const Command& cmd, std::ostream& out, std::ostream& err) {
  int index = cmd.printer.value_or(1) - 1;
  Answer before;
  if (!call(host, index, fn::kQuery, before)) throw Lost{};
  if (!before.copy || !(before.status & status_bits::kDone)) {
    err << "splc: no print buffer is installed for " << printer_name(index) << "\n";
    return kNoBuffer;
  }
  uint8_t function = function_of(cmd.action);
  Answer a;
  if (!call(host, index, function, a)) throw Lost{};
  // Switched off, a copy passes every function but query and switch-on to the printer itself.
  if (!a.copy) a.status = before.status & static_cast<uint8_t>(~status_bits::kDone);
  if (!(a.status & status_bits::kDone)) {
    err << "splc: " << printer_name(index) << " refused: " << refusal_reason(function, a.status) << "\n";
    return kRefused;
  }
  out << printer_name(index) << ": " << state_words(a.status, a.waiting) << "\n";
  return kDone;
}

int print_files(LinkClient& host, const Command& cmd, std::istream& in, std::ostream& err) {
  int index = cmd.printer.value_or(1) - 1;
  // Every file is opened first, so that a wrong name prints nothing.
  std::vector<std::unique_ptr<std::ifstream>> files;
  for (const std::string& name : cmd.files) {
    if (name == "-") {
      files.push_back(nullptr);
      continue;
    }
    auto f = std::make_unique<std::ifstream>(name, std::ios::binary);
    if (!*f) {
      err << "splc: cannot read " << name << "\n";
      return kUnreadable;
    }
    files.push_back(std::move(f));
  }
  std::string chunk(kChunk, '\0');
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::istream& source = files[i] ? static_cast<std::istream&>(*files[i]) : in;
    while (source) {
      source.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      auto got = static_cast<std::size_t>(source.gcount());
      if (got == 0) break;
      uint32_t accepted = 0;
      uint8_t status = 0;
      if (!host.print(static_cast<uint16_t>(index), std::string_view(chunk.data(), got), accepted, status))
        throw Lost{};
      if (accepted < got && status == pc::link::kCancelledPrintStatus) {
        err << "splc: " << printer_name(index) << ": the printout was cancelled\n";
        return kCancelled;
      }
      if (accepted < got) {
        err << "splc: " << printer_name(index) << ": " << printer_failure(status) << "\n";
        return kPrinterFailed;
      }
    }
    if (source.bad()) {
      err << "splc: cannot read " << cmd.files[i] << "\n";
      return kUnreadable;
    }
  }
  return kDone;
}

}  // namespace

int without_host(const Command& cmd, const std::string& folder, std::ostream& out, std::ostream& err) {
  err << "splc: no print buffer is installed (no resident host runs; install one with spl)\n";
  if (cmd.action != Action::jobs) return kNoHost;
  std::vector<pc::link::JobFile> left;
  for (uint32_t number : pc::link::job_numbers(folder))
    if (auto j = pc::link::read_job_file(folder, number)) left.push_back(*j);
  if (left.empty()) return kNoHost;
  out << "Jobs in " << folder << ", for the next resident host:\n";
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (int i = 0; i < 3; ++i) {
    if (cmd.printer && *cmd.printer != i + 1) continue;
    bool named = false;
    for (const pc::link::JobFile& f : left) {
      if (f.printer != i) continue;
      if (!named) out << printer_name(i) << ":\n";
      named = true;
      pc::link::PrinterReport::JobEntry e;
      e.number = f.number;
      e.state = static_cast<uint8_t>(pc::link::taken_up_state(f, e.reason));
      e.complete = true;
      e.size = static_cast<uint32_t>(std::min<uint64_t>(f.size, UINT32_MAX));
      e.age_s = static_cast<uint32_t>(std::max<int64_t>(0, now - f.begun_s));
      out << "  " << job_words(e) << "\n";
    }
  }
  return kNoHost;
}

int run_command(const Command& cmd, LinkClient& host, std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    switch (cmd.action) {
      case Action::status: return show_status(host, cmd, out, err);
      case Action::print: return print_files(host, cmd, in, err);
      case Action::jobs: return show_jobs(host, cmd, out);
      case Action::cancel:
      case Action::retry: return job_action(host, cmd, out, err);
      default: return carry_out(host, cmd, out, err);
    }
  } catch (const Lost&) {
    err << "splc: the resident host went away\n";
    return kNoHost;
  }
}

}  // namespace splc
