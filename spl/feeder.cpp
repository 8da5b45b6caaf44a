// The timer handler: on every tick, after the previous handler, a feeding pass sends the
// printer as many waiting characters as it takes without keeping it waiting, pauses after a
// printer error, carries out hot keys that came during the pass, and tells other residents.
#include "pc/calls/extstd.h"
#include "spl/resident.h"

namespace spl {

namespace {

using pc::Machine;
using pc::Regs;

// Ticks a printer error pauses printing for (about a second).
constexpr uint8_t kErrorWaitTicks = 18;

enum class Readiness : uint8_t { ready, not_ready, error };

Regs printer_call(Machine& m, const Spool& s, uint8_t function, uint8_t ch = 0) {
  Regs r;
  r.set_ah(function);
  r.set_al(ch);
  r.dx = s.get(block::kPrinterIndex);
  m.call_far(s.saved_vector(code::kSavedPrinter), r);
  return r;
}

Readiness poll_printer(Machine& m, const Spool& s) {
  uint16_t polls = s.get(block::kPollsPerChar);
  for (uint16_t i = 0; i < polls; ++i) {
    uint8_t status = printer_call(m, s, 0x02).ah();
    if (status == printer_status::kReady || status == printer_status::kReadyNoPaper) return Readiness::ready;
    if (status & printer_status::kIoError) return Readiness::error;
  }
  return Readiness::not_ready;
}

void notify(Machine& m, const Spool& s, uint16_t function) {
  Regs r;
  r.ax = pc::kExtstdMarker;
  r.bx = pc::kExtstdMarker;
  r.cx = function;
  r.ds = s.data_seg();
  r.si = block::kIdentification;
  m.int86(0x11, r);
}

// Whether this tick feeds at all; an error wait counts down here.
bool pass_due(Spool& s) {
  if (s.get(block::kSpoolState) == 0 || s.get(block::kFeeding) || !s.get(block::kBufferingOn)) return false;
  switch (s.get(block::kPauseState)) {
    case 0: return true;
    case 2: {
      auto left = static_cast<uint8_t>(s.get(block::kErrorWait) - 1);
      s.set(block::kErrorWait, left);
      if (left != 0) return false;
      s.set(block::kPauseState, 0);
      return true;
    }
    default: return false;
  }
}

// Sends from `out_pos` towards the input position as it was when the pass began; returns the
// position of the next character to send.
uint16_t send_waiting(Machine& m, Spool& s) {
  uint16_t p = s.get(block::kOutPos);
  const uint16_t end = s.get(block::kInPos);
  for (;;) {
    Readiness ready = poll_printer(m, s);
    if (ready == Readiness::not_ready) return p;
    bool failed = ready == Readiness::error;
    if (!failed) {
      uint8_t c = s.ring(p);
      if (c == kFormFeed) {
        s.set(block::kPageMark, p);
        s.set(block::kPageMarkValid, 1);
      }
      failed = printer_call(m, s, 0x00, c).ah() & printer_status::kIoError;
    }
    if (failed) {  // the same character is tried again when the wait is over
      s.set(block::kPauseState, 2);
      s.set(block::kErrorWait, kErrorWaitTicks);
      return p;
    }
    s.set(block::kSpoolState, 1);
    p = s.after(p);
    if (p == end) {
      s.set(block::kSpoolState, 0);
      return p;
    }
  }
}

void run_deferred_keys(Machine& m, Spool& s) {
  struct Deferred {
    uint8_t bit, function;
  };
  for (Deferred d : {Deferred{kDeferredNewDocument, fn::kNewDocument}, Deferred{kDeferredClear, fn::kClear}}) {
    uint8_t keys = s.get(block::kDeferredKeys);
    if (!(keys & d.bit)) continue;
    s.set(block::kDeferredKeys, static_cast<uint8_t>(keys & ~d.bit));
    Regs r;
    r.set_ah(d.function);
    r.dx = s.get(block::kPrinterIndex);
    m.int86(0x17, r);
  }
}

}  // namespace

void timer_handler(Machine& m, Regs& r, pc::FarPtr entry) {
  Spool s = Spool::from_entry(m.mem(), entry, code::kTimerEntry);
  m.call_far(s.saved_vector(code::kSavedTimer), r);
  m.sti();  // the keyboard and the rest may come in while we feed
  if (!pass_due(s)) return;
  notify(m, s, pc::extstd::kFeedBegins);
  s.set(block::kFeeding, 1);
  uint16_t next = send_waiting(m, s);
  s.set(block::kOutPos, next);
  s.set(block::kFeeding, 0);
  run_deferred_keys(m, s);
  notify(m, s, pc::extstd::kFeedEnded);
}

}  // namespace spl
