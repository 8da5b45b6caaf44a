// One parallel printer on the host: a line-printer device, a file, a command that receives the
// output (`|command`), a queue of the system's print service (`cups:QUEUE`), or the virtual
// dot-matrix printer, whose printouts become PDF files (`pdf:FOLDER`) or PDF jobs of a queue
// (`cups-pdf:QUEUE`). The machine
// never waits on the host here: what the program prints goes into a bounded queue, no deeper than
// a real printer's buffer, that a writer thread of the target empties into its sink; the BIOS
// status tells the truth about the queue and the target, and a character counts as printed only
// once the queue took it. A fault is therefore known within a queue's length of the character
// where it happened.
//
// Printouts: a printout ends when the program ends (end_printout), when it has sent a form
// feed and then nothing for 2 s, or after 5 s of nothing, counted once the printer has taken
// all of it; each printout is one job of the sink (one command run, one print-service job).
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/calls/printer_status.h"
#include "pc/host/printers/printer_sink.h"
#include "pc/host/settings.h"
#include "pc/machine/machine.h"

namespace pc::host {

// The BIOS status byte of a condition.
uint8_t status_of(PrinterCondition c);
// "1 character", "12 characters".
std::string characters(uint64_t n);

// One printout the target holds.
struct PrintoutInfo {
  uint32_t number = 0;
  bool printing = false;  // being written (else waiting behind another)
  bool complete = false;  // the program has ended it
  uint64_t accepted = 0;  // characters taken so far
  uint64_t written = 0;   // ... of them at the target
  uint64_t age_ms = 0;    // since its first character
  std::string cut;        // why it is no longer whole at the sink (a write of it failed); empty: it is
};

// How a printout ended: whole at the printer (every character written, the sink's job ended
// well), or not, with the reason. A spooler keeps its copy of a printout until it is whole.
struct PrintoutEnd {
  uint32_t number = 0;
  bool whole = false;
  std::string reason;
};

// What `splc status` and the logs show of a target.
struct TargetReport {
  std::string setting;     // as given: "/dev/usb/lp0", "|lpr", "cups:office"
  uint8_t status = 0;      // the BIOS status byte now
  std::string state;       // "ready", "busy", "off line", ...
  std::string reason;      // why it is not ready; empty when it is
  std::string last_error;  // the last failure, also when it is over
  uint64_t last_error_age_ms = 0;
  std::vector<PrintoutInfo> printouts;
};

class PrinterTarget {
 public:
  enum class Kind : uint8_t { none, device, file, command, cups, pdf, cups_pdf };

  // `setting` is a path (a character device is a device), "|command", "cups:QUEUE" or "cups:",
  // "pdf:FOLDER", "cups-pdf:QUEUE" or "cups-pdf:"; empty: no printer. `make_folder`: the file's
  // folder is made when missing. The printers that render their printouts on the virtual
  // dot-matrix printer (`pdf:`, `cups-pdf:`) print on `paper` (none: the locale's) and name a PDF file after
  // `printer` ("LPT1").
  explicit PrinterTarget(std::string setting, bool make_folder = false, std::string printer = "LPT1",
                         std::optional<dot_matrix::Paper> paper = dot_matrix::kA4);
  // Any kind of sink, for a printer of another kind (and for tests).
  PrinterTarget(std::string setting, Kind kind, std::unique_ptr<PrinterSink> sink);
  ~PrinterTarget();
  PrinterTarget(const PrinterTarget&) = delete;
  PrinterTarget& operator=(const PrinterTarget&) = delete;

  bool present() const { return kind_ != Kind::none; }
  Kind kind() const { return kind_; }
  const std::string& setting() const { return setting_; }

  // A full queue of a printer that has just kept up waits up to kRoomWaitUs for room first.
  uint8_t status();
  // Takes `ch` when the queue has room and the target is not failing: the status then has no
  // error bit. Else `ch` is not taken and the status has kNotTaken set. The first character of a
  // printout to a printer whose probe cannot tell every failure waits up to kFirstAnswerUs for
  // the printer's answer, and is not taken when the printer refuses it.
  uint8_t write(uint8_t ch);
  uint8_t init() { return status(); }
  // The queue can take a character now (or the target is failing, and waiting is no use).
  bool may_write();

  // The program's printout is over (the program has ended, or it disconnected).
  void end_printout();
  // Drops the printout being printed: its queued characters and its job at the sink; with
  // `every`, every printout the target holds, in one wait.
  void cancel(bool every = false);
  // Waits up to `wait_us` for every accepted character to be written and every job ended; true
  // when that is so. False also at once while the target is failing.
  bool settle(uint64_t wait_us);
  // True while the target fails, or has taken nothing for kStallUs while printouts wait: waiting
  // for it is no use.
  bool hopeless();
  // The characters taken that have not reached the printer: those the queue holds, and for a
  // printer that prints a printout only once it is whole (a PDF, a job of the print service)
  // every character of the printouts not ended yet.
  uint64_t not_printed();

  TargetReport report();
  // The failures seen since the last call, each reason once: for the program's end.
  std::vector<std::string> take_failures();
  // The printouts that ended since the last call, oldest first (the last kEndsKept of them).
  std::vector<PrintoutEnd> take_ended_printouts();
  static constexpr std::size_t kEndsKept = 16;

  // The queue's size: the buffer of a dot-matrix printer of the time (2 to 8 KB), so that a
  // failing printer is known within that many characters of the one that failed, as on a PC.
  static constexpr std::size_t kQueueBytes = 4096;
  // A target that has taken nothing for this long while characters wait is reported off line
  // (time-out), so that the programs' own prompts appear.
  static constexpr uint64_t kStallUs = 10'000'000;
  // The rules for the end of a printout.
  static constexpr uint64_t kRestUs = 5'000'000;
  static constexpr uint64_t kFormFeedRestUs = 2'000'000;
  // How long after a failure the writer tries again, and how often a slow probe is repeated.
  static constexpr uint64_t kRetryUs = 1'000'000;
  static constexpr uint64_t kProbeUs = 2'000'000;
  // How long a write waits for the printer's answer to a printout's first character when the
  // sink's probe cannot tell every failure: a printer that refuses it (a full device, a command
  // that ends at once) refuses it to the program; one slower than this takes it, and is busy
  // until it has answered.
  static constexpr uint64_t kFirstAnswerUs = 50'000;
  // How long after the printer last kept up with the queue a full queue waits for room: a fast
  // printer's moment of delay (a disk) neither ends a feeding pass of the print buffer nor makes
  // a program wait its whole printer wait; a slow printer, whose queue stays full, makes no one
  // wait.
  static constexpr uint64_t kRoomWaitUs = 20'000;
  // How often a printer that another program's printout holds (a locked file) is tried again.
  static constexpr uint64_t kHeldRetryUs = 20'000;

 private:
  using Clock = std::chrono::steady_clock;
  struct Job {
    uint32_t number = 0;
    uint64_t first = 0;        // its first character's number
    uint64_t end = kOpen;      // one past its last; kOpen while the program may add to it
    Clock::time_point begun;
    std::string cut;           // why it is not whole at the sink: a write of it failed
    static constexpr uint64_t kOpen = ~uint64_t{0};
  };

  void start_writer();
  void writer();
  // `now`: the time the caller read as it began (a feeder asks many times a tick, so each call
  // reads the clock once).
  uint8_t status_locked(std::unique_lock<std::mutex>& lock, Clock::time_point now);
  PrinterFault probe_locked(std::unique_lock<std::mutex>& lock, Clock::time_point now);
  bool unproven_locked() const;
  bool prints_whole_printouts() const;
  // True for a sink that keeps what it has sent of a printout until its job ends well, and sends
  // it all again, from its beginning, in the job after one that failed (a write or its end): such
  // a printout is never cut, and a failed end is tried again.
  bool sink_resends_printouts() const;
  void wait_for_room(std::unique_lock<std::mutex>& lock);
  uint8_t first_answer(std::unique_lock<std::mutex>& lock);
  std::string stall_reason(uint64_t seconds) const;
  void close_idle_printout(Clock::time_point now);
  Clock::time_point printout_due() const;
  void fail(const PrinterFault& f);
  void note_failure(const std::string& reason);
  void recover();
  bool write_some(std::unique_lock<std::mutex>& lock, Job& job);
  bool finish_job(std::unique_lock<std::mutex>& lock, bool cancelled);
  void log(const std::string& text) const;

  std::string setting_;
  Kind kind_ = Kind::none;
  std::unique_ptr<PrinterSink> sink_;

  std::mutex mutex_;
  std::condition_variable changed_;  // the writer's work, or its progress, changed
  std::thread thread_;
  bool stop_ = false;
  bool cancel_ = false;
  bool cancel_every_ = false;  // ... and every printout after it
  std::deque<char> queue_;  // accepted, not yet written; queue_[0] is character number written_
  std::deque<Job> jobs_;    // the printouts queue_ holds, the one being written first
  uint64_t accepted_ = 0, written_ = 0;
  uint32_t next_job_ = 1;
  bool sink_job_open_ = false;
  // The sink has taken a character since its job began: until then one character waits at a
  // time (unless the sink's probe tells all), so that a target that fails at once is known
  // before the program goes on.
  bool proven_ = false;
  Clock::time_point last_accept_{}, last_progress_{};
  bool last_was_form_feed_ = false;
  bool failing_ = false;  // the last attempt failed: nothing is taken until one succeeds
  PrinterFault fault_;    // ... and why
  // The sink is held by another program's printout (its begin_job said busy): tried again every
  // kHeldRetryUs, busy meanwhile, and off line once that has lasted kStallUs.
  bool held_ = false;
  std::string held_reason_;
  // The last time the sink kept up: the queue at most half full after a write, or empty before
  // a character. A full queue waits for room up to kRoomWaitUs after it.
  Clock::time_point keeping_up_at_{};
  bool retry_now_ = false;
  PrinterFault probed_;
  Clock::time_point probed_at_{}, asked_at_{};
  std::string last_error_;
  Clock::time_point last_error_at_{};
  std::vector<std::string> failures_;
  std::deque<PrintoutEnd> ended_;
};

using PrinterTargets = std::array<std::unique_ptr<PrinterTarget>, 3>;
// LPT1 to LPT3 as the settings make them (LPT1 falls back to its default file).
PrinterTargets printer_targets(const PlatformSettings& s);
// The BIOS data area as those printers leave it: no port word where a printer is missing, and
// the count of printers in the equipment word.
void set_printer_table(Machine& m, const PrinterTargets& printers);
// "LPT1 (|lpr)".
std::string printer_title(int index, const PrinterTarget& p);

}  // namespace pc::host
