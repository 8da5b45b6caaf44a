// Feeding the printers from the job store, one job after another per printer.
#include "resident_host/job_feeder.h"

#include "pc/calls/print_buffer.h"
#include "pc/calls/printer_status.h"
#include "pc/log/debug_log.h"

namespace pc::link {

namespace {

// Characters of a job read from its file at a time, and given to a printer in one pass at most.
constexpr std::size_t kReadAhead = 65536, kPass = 4096;

// A printer that says it cannot print at all (not merely busy, nor slow: a time-out is waited
// out): off line, out of paper, a failing write.
bool refuses(uint8_t status) {
  using namespace printer_bits;
  if (status & kNotBusy) return false;
  return (status & kPaperOut) || ((status & kIoError) && !(status & kTimeOut));
}

void log(int n, const std::string& text) { debug_log::write("jobs", "LPT" + std::to_string(n + 1) + ": " + text); }

}  // namespace

JobFeeder::Again JobFeeder::feed() {
  Again again = Again::at_the_tick;
  for (int n = 0; n < 3; ++n) again = std::max(again, feed_printer(n));
  return again;
}

bool JobFeeder::active() const {
  for (const Feed& f : feeds_)
    if (f.job) return true;
  return store_.busy();
}

long JobFeeder::buffer_waiting(int n) {
  Regs q = printer_regs(print_buffer::fn::kQuery, n);
  rm_.machine().int86(0x17, q);
  if (q.ah() != 0 || !(q.al() & print_buffer::status_bits::kDone)) return -1;
  return q.bx;
}

bool JobFeeder::next_char(Feed& f, const Job& j, uint8_t& ch) {
  if (j.sent < f.chunk_at || j.sent >= f.chunk_at + f.chunk.size()) {
    f.chunk = store_.read(j.number, j.sent, kReadAhead);
    f.chunk_at = j.sent;
    if (f.chunk.empty()) return false;
  }
  ch = static_cast<uint8_t>(f.chunk[j.sent - f.chunk_at]);
  return true;
}

// One character: into the print buffer while it has room (each call stores at once), else to
// the printer itself when it is ready.
JobFeeder::Put JobFeeder::put(int n, Feed& f, Pass& pass, uint8_t ch) {
  Machine& m = rm_.machine();
  if (pass.room == 0 && !pass.printer_ready && print_room_) pass.room = print_room_(m, static_cast<uint16_t>(n));
  if (pass.room > 0) {
    Regs r = printer_regs(0x00, n, ch);
    m.int86(0x17, r);
    --pass.room;
    if (!(r.ah() & printer_bits::kNotTaken)) {
      f.buffered = true;
      return Put::taken;
    }
    pass.room = 0;  // whoever answered took nothing: ask the printer itself
  }
  // The status first, once a pass: a full print buffer would make a print call wait until it has
  // room. Nothing else runs during the pass, so a printer found ready with no buffer in front of
  // it stays so, and then each call says whether it took its character.
  Regs s = printer_regs(0x02, n);
  if (!pass.printer_ready) {
    m.int86(0x17, s);
    if (!(s.ah() & printer_bits::kNotBusy)) return refuses(s.ah()) ? Put::refused : Put::busy;
    pass.printer_ready = true;
  }
  Regs r = printer_regs(0x00, n, ch);
  m.int86(0x17, r);
  if (!(r.ah() & printer_bits::kNotTaken)) return Put::taken;
  m.int86(0x17, s);
  return refuses(s.ah()) ? Put::refused : Put::busy;
}

JobFeeder::Again JobFeeder::feed_printer(int n) {
  Feed& f = feeds_[n];
  host::PrinterTarget& target = rm_.target(n);
  if (!f.job) {
    Job* next = store_.next_for(n);
    if (!next) return Again::at_the_tick;
    f = Feed{};
    f.job = next->number;
    next->sent = 0;
    store_.set_printing(next->number);
    target.take_ended_printouts();  // of printouts before it (a reprint)
    log(n, "job " + std::to_string(f.job) + " begins");
  }
  Job* j = store_.find(f.job);
  if (!j) {
    f = Feed{};
    return Again::at_the_tick;
  }
  if (!target.present()) {  // a job a host before left, for a printer this one was not given
    hold(n, f, *j, "LPT" + std::to_string(n + 1) + " has no printer (DESK_LPT" + std::to_string(n + 1) + " is not set)");
    return Again::at_the_tick;
  }
  // While the printer has (or may have) part of the job, it holds it by cutting it or refusing
  // for long; elsewhere a refusal is met at the character.
  bool printer_has_it = f.buffered || f.phase == Phase::finishing;
  if (printer_has_it && held_by_printer(n, f, *j)) return Again::at_the_tick;
  Again took = Again::at_the_tick;
  if (f.phase == Phase::feeding) {
    uint8_t ch = 0;
    Pass pass;
    // A pass gives a printer at most kPass characters, so that requests are served meanwhile.
    for (std::size_t given = 0; j->sent < j->size && next_char(f, *j, ch); ++given) {
      if (given == kPass) return Again::now;
      Put p = put(n, f, pass, ch);
      if (p == Put::busy) return took;
      if (p == Put::refused) {
        // Held once the refusal outlasts the printer's own next try, so that a retry after the
        // cause has gone finds the printer trying again.
        uint64_t now = rm_.now_us();
        if (!f.refused_since) f.refused_since = now;
        if (now - f.refused_since >= kDirectRefusedHoldUs) hold(n, f, *j, target.report().reason);
        return Again::at_the_tick;
      }
      f.refused_since = 0;
      ++j->sent;
      took = Again::soon;
    }
    if (!j->complete || j->sent < j->size) return took;
    f.phase = f.buffered ? Phase::draining : Phase::finishing;
    if (!f.buffered) target.end_printout();
  }
  if (f.phase == Phase::draining) {
    if (buffer_waiting(n) > 0) return took;
    target.end_printout();
    f.phase = Phase::finishing;
  }
  finish(n, f, *j);
  return took;
}

bool JobFeeder::held_by_printer(int n, Feed& f, Job& j) {
  host::TargetReport t = rm_.target(n).report();
  Progress now_at{j.sent, f.buffered ? buffer_waiting(n) : 0, 0};
  for (const host::PrintoutInfo& p : t.printouts) {
    if (!p.cut.empty()) {
      hold(n, f, j, p.cut);
      return true;
    }
    now_at.written += p.written;
  }
  // Nothing moves (the buffer pausing after each error, the printer trying again by itself) and
  // the printer has failed meanwhile: it refuses the job.
  uint64_t now = rm_.now_us();
  if (!f.progress_at || !(now_at == f.progress)) {
    f.progress = now_at;
    f.progress_at = now;
    return false;
  }
  uint64_t still = now - f.progress_at;
  bool failed_meanwhile = !t.last_error.empty() && t.last_error_age_ms * 1000 <= still;
  if (still < kRefusedHoldUs || !failed_meanwhile) return false;
  hold(n, f, j, t.reason.empty() ? t.last_error : t.reason);
  return true;
}

// The printer has the whole job once its printouts have ended; any of them not whole holds it.
void JobFeeder::finish(int n, Feed& f, Job& j) {
  host::PrinterTarget& target = rm_.target(n);
  auto note = [&] {
    for (const host::PrintoutEnd& e : target.take_ended_printouts())
      if (!e.whole && f.cut.empty()) f.cut = e.reason;
  };
  note();
  if (!target.report().printouts.empty()) return;
  note();
  if (!f.cut.empty()) {
    hold(n, f, j, f.cut);
    return;
  }
  log(n, "job " + std::to_string(j.number) + " printed, " + std::to_string(j.size) + " characters");
  store_.remove(j.number);
  f = Feed{};
}

void JobFeeder::hold(int n, Feed& f, Job& j, const std::string& reason) {
  std::string why = reason.empty() ? "the printer refused it" : reason;
  if (j.sent > 0)
    why += " (" + std::to_string(j.sent) + " of its characters had been sent: the printer may have part of it)";
  drop_held_part(n, f);  // a retry sends it whole
  store_.hold(j.number, why);
  f = Feed{};
}

// What the print buffer and the printer still hold of the job being printed goes.
void JobFeeder::drop_held_part(int n, const Feed& f) {
  if (f.buffered && buffer_waiting(n) >= 0) {
    Regs clear = printer_regs(print_buffer::fn::kClear, n);
    rm_.machine().int86(0x17, clear);
  }
  // The printer may hold it as more than one printout (a pause longer than a printout's rest).
  host::PrinterTarget& target = rm_.target(n);
  target.cancel(true);
  target.take_ended_printouts();
}

void JobFeeder::before_run() {
  for (int n = 0; n < 3; ++n) {
    Feed& f = feeds_[n];
    f.in_buffer = f.job && f.buffered ? static_cast<uint64_t>(std::max(0L, buffer_waiting(n))) : 0;
  }
}

void JobFeeder::after_run() {
  for (int n = 0; n < 3; ++n) {
    Feed& f = feeds_[n];
    if (!f.job || !f.buffered || buffer_waiting(n) >= 0) continue;
    Job* j = store_.find(f.job);
    if (!j) continue;
    uint64_t back = std::min(f.in_buffer, j->sent);
    j->sent -= back;
    f.buffered = false;
    f.phase = Phase::feeding;
    if (back) log(n, "the print buffer went with " + std::to_string(back) + " characters of job " +
                         std::to_string(f.job) + ": they go to the printer itself");
  }
}

void JobFeeder::cancel(uint32_t number) {
  for (int n = 0; n < 3; ++n) {
    Feed& f = feeds_[n];
    if (f.job != number) continue;
    drop_held_part(n, f);
    f = Feed{};
    log(n, "job " + std::to_string(number) + " cancelled");
  }
  store_.remove(number);
}

}  // namespace pc::link
