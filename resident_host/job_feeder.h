// The resident host's feeder of jobs: each printer prints its jobs one after another, from the
// job store through the host machine's interrupt 17h. Where a print buffer serves the printer,
// its ring gets every character in order (and reprints its page or document as ever); elsewhere
// the characters go to the printer itself. A job is done, and its files go, once the printer has
// it whole; a job the printer refuses (a failing command, a stopped queue, a missing folder) is
// held with the reason, and the printer goes on with the next.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/host/printers/printer_target.h"
#include "resident_host/job_store.h"
#include "resident_host/resident_host.h"
#include "resident_host/resident_machine.h"

namespace pc::link {

class JobFeeder {
 public:
  JobFeeder(ResidentMachine& rm, JobStore& store) : rm_(rm), store_(store) {}
  void set_print_room(PrintRoom room) { print_room_ = std::move(room); }

  // How soon the feeder wants to be called again.
  enum class Again : uint8_t {
    at_the_tick,  // the printers took nothing more
    soon,         // a printer took characters, then was busy: its queue may drain before the tick
    now,          // a printer took a whole pass and may take more at once
  };
  // Gives each printer what it takes now.
  Again feed();
  // True while a printer has a job to print or to see finished.
  bool active() const;
  // Around a program's run on the host's machine: a print buffer that the run removed (spl 0)
  // took what it still held of a job with it; that part is sent again, to the printer itself.
  void before_run();
  void after_run();
  // Drops job `number`: where it is being printed, also what the print buffer holds for that
  // printer and what the printer holds of it.
  void cancel(uint32_t number);

  // A print buffer waits on a printer that refuses, as on the PC, and so does a job the printer
  // has taken whole; when the job has not moved for this long and the printer has failed
  // meanwhile, the job is held all the same.
  static constexpr uint64_t kRefusedHoldUs = 10'000'000;
  // A printer that refuses a job's characters with nothing in front of it holds the job once it
  // has refused for this long: past its own next try (PrinterTarget::kRetryUs).
  static constexpr uint64_t kDirectRefusedHoldUs = 2 * host::PrinterTarget::kRetryUs;

 private:
  enum class Phase : uint8_t {
    feeding,    // its characters go to the printer service
    draining,   // all of it is in a print buffer, which feeds the printer
    finishing,  // the printer has all of it and ends its printout
  };
  // How far a job has got: given to the printer service, left in the print buffer, written by
  // the printer.
  struct Progress {
    uint64_t sent = 0;
    long in_buffer = 0;
    uint64_t written = 0;
    bool operator==(const Progress&) const = default;
  };
  struct Feed {
    uint32_t job = 0;  // 0: none
    Phase phase = Phase::feeding;
    std::string chunk;  // characters of the job from `chunk_at`, read ahead of the printer
    uint64_t chunk_at = 0;
    bool buffered = false;    // some of it went into a print buffer
    uint64_t in_buffer = 0;   // ... which held this many of them before a program's run
    std::string cut;          // why the printer does not have it whole
    uint64_t refused_since = 0;  // the printer itself has refused it since then (machine time); 0: not
    Progress progress;           // where it stood when it last moved (behind a buffer, or at the end)
    uint64_t progress_at = 0;    // ... and when; 0: not looked at yet
  };
  enum class Put : uint8_t { taken, busy, refused };
  // What one feeding pass has learnt of the printer's service.
  struct Pass {
    uint32_t room = 0;           // calls the print buffer takes at once, as it said last
    bool printer_ready = false;  // no buffer took them, and the printer itself said it was ready
  };

  Again feed_printer(int n);
  Put put(int n, Feed& f, Pass& pass, uint8_t ch);
  bool next_char(Feed& f, const Job& j, uint8_t& ch);
  // The characters the print buffer serving `n` holds; -1 when none serves it.
  long buffer_waiting(int n);
  void finish(int n, Feed& f, Job& j);
  // Whether what the printer does to a job it has part of (behind a print buffer, or all of it
  // at the end) holds the job: a printout of it cut, or kRefusedHoldUs without progress and with
  // a failure.
  bool held_by_printer(int n, Feed& f, Job& j);
  void hold(int n, Feed& f, Job& j, const std::string& reason);
  void drop_held_part(int n, const Feed& f);

  ResidentMachine& rm_;
  JobStore& store_;
  PrintRoom print_room_;
  std::array<Feed, 3> feeds_{};
};

}  // namespace pc::link
