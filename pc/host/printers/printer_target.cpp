// Printer targets: the queue between the machine and a sink, its writer thread, the status byte
// from the queue's and the sink's state, and the printouts that the queue holds.
#include "pc/host/printers/printer_target.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "pc/log/debug_log.h"
#include "pc/machine/address_map.h"

namespace pc::host {

namespace {

constexpr std::size_t kWriteChunk = 16384;
constexpr int kWriteTimeoutMs = 200;
// How long a quick probe's answer stands, and how long after the last status call a slow one is
// still repeated.
constexpr auto kQuickProbeAge = std::chrono::milliseconds(100);
constexpr auto kProbeInterest = std::chrono::seconds(5);
constexpr uint8_t kFormFeed = 0x0C;

std::chrono::microseconds us(uint64_t n) { return std::chrono::microseconds(n); }

uint64_t ms_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return b > a ? static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count()) : 0;
}

std::string state_words(uint8_t status) {
  using namespace printer_bits;
  if (status == kTimeOut) return "no printer";
  if (status & kPaperOut) return "out of paper";
  if ((status & kIoError) && (status & kTimeOut)) return "off line (time-out)";
  if ((status & kIoError) && (status & kSelected)) return "I/O error";
  if (status & kIoError) return "off line";
  if (!(status & kNotBusy)) return "busy";
  return "ready";
}

}  // namespace

std::string characters(uint64_t n) { return std::to_string(n) + (n == 1 ? " character" : " characters"); }

uint8_t status_of(PrinterCondition c) {
  using namespace printer_bits;
  switch (c) {
    case PrinterCondition::ready: return kReady;
    case PrinterCondition::busy: return kBusy;
    case PrinterCondition::out_of_paper: return kOutOfPaper;
    case PrinterCondition::off_line: return kOffLine;
    case PrinterCondition::io_error: return kFault;
  }
  return kOffLine;
}

PrinterTarget::PrinterTarget(std::string setting, bool make_folder, std::string printer,
                             std::optional<dot_matrix::Paper> paper)
    : setting_(std::move(setting)) {
  if (setting_.empty()) return;
  if (setting_[0] == '|') {
    kind_ = Kind::command;
    sink_ = command_sink(setting_.substr(1));
  } else if (setting_.rfind("pdf:", 0) == 0) {
    kind_ = Kind::pdf;
    sink_ = pdf_folder_sink(setting_.substr(4), std::move(printer), paper.value_or(dot_matrix::paper_of_locale()));
  } else if (setting_.rfind("cups-pdf:", 0) == 0) {
    kind_ = Kind::cups_pdf;
    sink_ = cups_pdf_sink(setting_.substr(9), "desk printout", paper.value_or(dot_matrix::paper_of_locale()));
  } else if (setting_.rfind("cups:", 0) == 0) {
    kind_ = Kind::cups;
    sink_ = cups_sink(setting_.substr(5), "desk printout");
  } else {
    // A path in /dev that is not there is a device that is not plugged in, never a file to make.
    struct stat st{};
    bool device = stat(setting_.c_str(), &st) == 0 ? S_ISCHR(st.st_mode) : setting_.rfind("/dev/", 0) == 0;
    kind_ = device ? Kind::device : Kind::file;
    sink_ = device ? device_sink(setting_) : file_sink(setting_, make_folder);
  }
}

PrinterTarget::PrinterTarget(std::string setting, Kind kind, std::unique_ptr<PrinterSink> sink)
    : setting_(std::move(setting)), kind_(sink ? kind : Kind::none), sink_(std::move(sink)) {}

PrinterTarget::~PrinterTarget() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  if (thread_.joinable()) {
    sink_->interrupt();
    changed_.notify_all();
    thread_.join();
  }
}

void PrinterTarget::log(const std::string& text) const { debug_log::write("printer", setting_ + ": " + text); }

// The writer blocks every signal: they belong to the machine's thread, and a command that has
// gone then makes a write fail with EPIPE instead of ending the process.
void PrinterTarget::start_writer() {
  if (thread_.joinable()) return;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  thread_ = std::thread([this] { writer(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

PrinterFault PrinterTarget::probe_locked(std::unique_lock<std::mutex>&, Clock::time_point now) {
  asked_at_ = now;
  if (!sink_->quick_probe()) {
    start_writer();  // it asks the sink now and then
    return probed_;
  }
  // A ready answer stands a moment (a feeder asks many times a tick); any other is asked again,
  // so that a printer made ready is seen at once.
  if (!probed_.ok() || now - probed_at_ > kQuickProbeAge) {
    probed_ = sink_->probe();
    probed_at_ = now;
  }
  return probed_;
}

// Every fault a program is told of is one of the run's failures, also one it never printed into
// (its prompt, then Esc).
uint8_t PrinterTarget::status_locked(std::unique_lock<std::mutex>& lock, Clock::time_point now) {
  using namespace printer_bits;
  if (kind_ == Kind::none) return kTimeOut;
  // The writer is up before the first character, so that it keeps up with the first feeding pass.
  start_writer();
  if (failing_) {
    if (!queue_.empty() || now - last_error_at_ < us(kRetryUs)) {
      retry_now_ = true;  // someone is waiting for it: try again at once
      changed_.notify_all();
      return status_of(fault_.condition);
    }
    failing_ = false;  // it refused a first character, which it no longer holds: the next one tries it
  }
  if (!queue_.empty() && now - last_progress_ > us(kStallUs)) {
    note_failure(stall_reason(kStallUs / 1'000'000));
    return kOffLine | kTimeOut;
  }
  if (held_) return kBusy;
  if (queue_.size() >= kQueueBytes) wait_for_room(lock);
  if (queue_.size() >= kQueueBytes || unproven_locked()) return kBusy;
  PrinterFault p = probe_locked(lock, now);
  if (!p.ok() && p.condition != PrinterCondition::busy) note_failure(p.reason);
  return status_of(p.condition);
}

void PrinterTarget::wait_for_room(std::unique_lock<std::mutex>& lock) {
  changed_.wait_until(lock, keeping_up_at_ + us(kRoomWaitUs),
                      [this] { return queue_.size() < kQueueBytes || failing_ || held_; });
}

std::string PrinterTarget::stall_reason(uint64_t seconds) const {
  std::string reason = "it has taken nothing for " + std::to_string(seconds) + " s";
  return held_ ? reason + ": " + held_reason_ : reason;
}

bool PrinterTarget::unproven_locked() const { return !proven_ && !queue_.empty() && !sink_->probe_tells_all(); }

uint8_t PrinterTarget::status() {
  std::unique_lock<std::mutex> lock(mutex_);
  return status_locked(lock, Clock::now());
}

uint8_t PrinterTarget::write(uint8_t ch) {
  using namespace printer_bits;
  std::unique_lock<std::mutex> lock(mutex_);
  if (kind_ == Kind::none) return kTimeOut;
  auto now = Clock::now();
  uint8_t st = status_locked(lock, now);
  if (st & (kIoError | kPaperOut)) return st | kNotTaken;
  if (held_ || queue_.size() >= kQueueBytes || unproven_locked()) return kBusy | kNotTaken;
  bool first = !proven_ && queue_.empty() && !sink_->probe_tells_all();
  if (jobs_.empty() || jobs_.back().end != Job::kOpen) jobs_.push_back(Job{next_job_++, accepted_, Job::kOpen, now, {}});
  bool was_empty = queue_.empty();
  if (was_empty) last_progress_ = now;  // a stall counts from the moment something waits
  queue_.push_back(static_cast<char>(ch));
  ++accepted_;
  last_accept_ = now;
  last_was_form_feed_ = ch == kFormFeed;
  if (was_empty) {
    keeping_up_at_ = now;
    changed_.notify_all();  // a writer with work to do does not wait
  }
  if (first) return first_answer(lock);
  return queue_.size() >= kQueueBytes ? kBusy : kReady;
}

// The one character in the queue is the first the sink gets: its answer is waited for a moment,
// and a refusal takes the character back, so that the program is told at the character that failed.
uint8_t PrinterTarget::first_answer(std::unique_lock<std::mutex>& lock) {
  using namespace printer_bits;
  const uint64_t after = accepted_;
  changed_.wait_for(lock, us(kFirstAnswerUs), [&] { return written_ >= after || failing_ || cancel_; });
  if (!failing_ || written_ >= after || accepted_ != after || queue_.size() != 1) return kReady;
  queue_.pop_back();
  --accepted_;
  if (jobs_.back().first == accepted_) {
    jobs_.pop_back();
    --next_job_;
  }
  return status_of(fault_.condition) | kNotTaken;
}

bool PrinterTarget::may_write() {
  using namespace printer_bits;
  std::unique_lock<std::mutex> lock(mutex_);
  uint8_t st = status_locked(lock, Clock::now());
  bool room = !held_ && queue_.size() < kQueueBytes && !unproven_locked();
  return (st & (kIoError | kPaperOut)) || kind_ == Kind::none || room;
}

void PrinterTarget::end_printout() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!jobs_.empty() && jobs_.back().end == Job::kOpen) {
    jobs_.back().end = accepted_;
    if (queue_.empty()) last_progress_ = Clock::now();  // the job's end gets its time to finish
    changed_.notify_all();
  }
}

void PrinterTarget::cancel(bool every) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (jobs_.empty()) return;
  cancel_ = true;
  cancel_every_ = every;
  sink_->interrupt();
  changed_.notify_all();
  changed_.wait_for(lock, std::chrono::seconds(5), [this] { return !cancel_; });
}

bool PrinterTarget::settle(uint64_t wait_us) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, us(wait_us), [this] { return jobs_.empty() || failing_; });
  return jobs_.empty();
}

bool PrinterTarget::hopeless() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failing_ || (!jobs_.empty() && Clock::now() - last_progress_ > us(kStallUs));
}

bool PrinterTarget::sink_resends_printouts() const { return kind_ == Kind::cups; }

bool PrinterTarget::prints_whole_printouts() const {
  return kind_ == Kind::pdf || kind_ == Kind::cups_pdf || kind_ == Kind::cups;
}

uint64_t PrinterTarget::not_printed() {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t from = written_;
  if (prints_whole_printouts() && !jobs_.empty()) from = jobs_.front().first;
  return accepted_ - from;
}

// A printout rests from the moment the program gave its last character or the printer took it,
// whichever came later: while the program waits on a printer that takes nothing (its user at a
// prompt), the printout goes on, and the characters after the prompt are part of it.
PrinterTarget::Clock::time_point PrinterTarget::printout_due() const {
  if (jobs_.empty() || jobs_.back().end != Job::kOpen || !queue_.empty()) return Clock::time_point::max();
  return std::max(last_accept_, last_progress_) + us(last_was_form_feed_ ? kFormFeedRestUs : kRestUs);
}

void PrinterTarget::close_idle_printout(Clock::time_point now) {
  if (now >= printout_due()) jobs_.back().end = accepted_;
}

void PrinterTarget::note_failure(const std::string& reason) {
  last_error_ = reason;
  last_error_at_ = Clock::now();
  if (std::find(failures_.begin(), failures_.end(), reason) != failures_.end()) return;
  failures_.push_back(reason);
  log("fails: " + reason);
}

void PrinterTarget::fail(const PrinterFault& f) {
  if (!failing_ && std::find(failures_.begin(), failures_.end(), f.reason) != failures_.end())
    log("fails: " + f.reason);
  failing_ = true;
  retry_now_ = false;
  fault_ = f;
  note_failure(f.reason);
  changed_.notify_all();
}

void PrinterTarget::recover() {
  if (!failing_) return;
  failing_ = false;
  log("prints again");
}

bool PrinterTarget::write_some(std::unique_lock<std::mutex>& lock, Job& job) {
  std::size_t n = std::min<std::size_t>({queue_.size(), kWriteChunk, static_cast<std::size_t>(job.end - written_)});
  char buf[kWriteChunk];
  std::copy_n(queue_.begin(), n, buf);
  lock.unlock();
  PrinterFault f;
  long done = sink_->write(buf, n, kWriteTimeoutMs, f);
  lock.lock();
  if (cancel_) return false;  // what was written of a cancelled printout does not matter
  if (done > 0) {
    queue_.erase(queue_.begin(), queue_.begin() + done);
    written_ += static_cast<uint64_t>(done);
    last_progress_ = Clock::now();
    if (queue_.size() <= kQueueBytes / 2) keeping_up_at_ = last_progress_;
    changed_.notify_all();
    proven_ = true;
    recover();
    return true;
  }
  if (done < 0) {
    // Part of it went to a job that failed; the rest goes to a new job when the cause is gone.
    if (job.cut.empty() && written_ > job.first && !sink_resends_printouts()) job.cut = f.reason;
    sink_job_open_ = false;
    proven_ = false;
    fail(f);
  }
  return false;
}

bool PrinterTarget::finish_job(std::unique_lock<std::mutex>& lock, bool cancelled) {
  bool ok = true;
  PrinterFault f;
  if (sink_job_open_) {
    lock.unlock();
    if (cancelled) sink_->cancel_job();
    else ok = sink_->end_job(f);
    lock.lock();
  }
  if (!ok && sink_resends_printouts()) {
    // The printout's next job is sent it all again, and ends it.
    sink_job_open_ = false;
    proven_ = false;
    fail(f);
    return false;
  }
  sink_job_open_ = false;
  proven_ = false;
  held_ = false;
  uint32_t number = jobs_.front().number;
  std::string cut = jobs_.front().cut;
  uint64_t size = jobs_.front().end - jobs_.front().first;
  jobs_.pop_front();
  if (ended_.size() >= kEndsKept) ended_.pop_front();
  ended_.push_back({number, ok && !cancelled && cut.empty(), cancelled ? "cancelled" : !ok ? f.reason : cut});
  if (cancelled) {
    log("printout " + std::to_string(number) + " cancelled");
  } else if (ok) {
    log("printout " + std::to_string(number) + " done");
  } else {
    // A printer that prints whole printouts has printed none of this one.
    std::string lost = prints_whole_printouts() ? " (" + characters(size) + " not printed)" : "";
    note_failure("printout " + std::to_string(number) + ": " + f.reason + lost);
  }
  changed_.notify_all();
  return ok;
}

void PrinterTarget::writer() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    auto now = Clock::now();
    if (cancel_) {
      while (!jobs_.empty()) {
        Job& job = jobs_.front();
        if (job.end == Job::kOpen) job.end = accepted_;
        auto drop = static_cast<std::size_t>(std::min<uint64_t>(queue_.size(), job.end - written_));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(drop));
        written_ += drop;
        failing_ = false;
        finish_job(lock, true);
        if (!cancel_every_) break;
      }
      cancel_ = cancel_every_ = false;
      changed_.notify_all();
      continue;
    }
    close_idle_printout(now);
    auto wake = printout_due();
    if (!sink_->quick_probe() && now - asked_at_ < kProbeInterest) {
      if (now - probed_at_ >= us(kProbeUs)) {
        lock.unlock();
        PrinterFault p = sink_->probe();
        lock.lock();
        probed_ = p;
        probed_at_ = Clock::now();
        continue;
      }
      wake = std::min(wake, probed_at_ + us(kProbeUs));
    }
    if (failing_ && !retry_now_ && now < last_error_at_ + us(kRetryUs)) {
      changed_.wait_until(lock, std::min(wake, last_error_at_ + us(kRetryUs)));
      continue;
    }
    retry_now_ = false;
    if (jobs_.empty() || (queue_.empty() && written_ != jobs_.front().end)) {
      // Nothing to write: more of the printout, or its end, is awaited.
      if (wake == Clock::time_point::max()) changed_.wait(lock);
      else changed_.wait_until(lock, wake);
      continue;
    }
    Job& job = jobs_.front();
    if (!sink_job_open_) {
      lock.unlock();
      PrinterFault f;
      bool begun = sink_->begin_job(f);
      lock.lock();
      if (!begun && f.condition == PrinterCondition::busy) {
        if (!held_) log("waits: " + f.reason);
        held_ = true;
        held_reason_ = f.reason;
        changed_.wait_until(lock, std::min(wake, Clock::now() + us(kHeldRetryUs)));
        continue;
      }
      if (!begun) {
        fail(f);
        continue;
      }
      held_ = false;
      sink_job_open_ = true;
      log("printout " + std::to_string(job.number) + " begins");
    }
    if (written_ == job.end) finish_job(lock, false);
    else write_some(lock, job);
  }
}

TargetReport PrinterTarget::report() {
  std::unique_lock<std::mutex> lock(mutex_);
  TargetReport r;
  r.setting = setting_;
  auto now = Clock::now();
  r.status = status_locked(lock, now);
  r.state = state_words(r.status);
  if (failing_) r.reason = fault_.reason;
  else if (!queue_.empty() && now - last_progress_ > us(kStallUs))
    r.reason = stall_reason(ms_between(last_progress_, now) / 1000);
  else if (held_) r.reason = held_reason_;
  else if (!probed_.ok()) r.reason = probed_.reason;
  r.last_error = last_error_;
  r.last_error_age_ms = last_error_.empty() ? 0 : ms_between(last_error_at_, now);
  for (const Job& j : jobs_) {
    PrintoutInfo p;
    p.number = j.number;
    p.printing = &j == &jobs_.front() && sink_job_open_;
    p.complete = j.end != Job::kOpen;
    p.accepted = (p.complete ? j.end : accepted_) - j.first;
    p.written = written_ > j.first ? std::min(written_ - j.first, p.accepted) : 0;
    p.age_ms = ms_between(j.begun, now);
    p.cut = j.cut;
    r.printouts.push_back(p);
  }
  return r;
}

std::vector<std::string> PrinterTarget::take_failures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(failures_, {});
}

std::vector<PrintoutEnd> PrinterTarget::take_ended_printouts() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<PrintoutEnd> out(ended_.begin(), ended_.end());
  ended_.clear();
  return out;
}

PrinterTargets printer_targets(const PlatformSettings& s) {
  PrinterTargets out;
  for (int n = 0; n < 3; ++n) {
    bool fallback = n == 0 && s.printers[0].empty();
    out[n] = std::make_unique<PrinterTarget>(fallback ? s.default_printer_file : s.printers[n], fallback,
                                             "LPT" + std::to_string(n + 1), s.paper);
  }
  return out;
}

void set_printer_table(Machine& m, const PrinterTargets& printers) {
  int present = 0;
  for (int n = 0; n < 3; ++n) {
    if (printers[n]->present()) ++present;
    else m.mem().write16(bios_data(static_cast<uint16_t>(bda::kPrinterPorts + 2 * n)), 0);  // no adapter there
  }
  FarPtr equipment = bios_data(bda::kEquipment);
  m.mem().write16(equipment, static_cast<uint16_t>((m.mem().read16(equipment) & 0x3FFF) | present << 14));
}

std::string printer_title(int index, const PrinterTarget& p) {
  return "LPT" + std::to_string(index + 1) + " (" + p.setting() + ")";
}

}  // namespace pc::host
