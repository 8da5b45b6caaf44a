// The resident printer service (interrupt 17h): storing characters in the ring, the status
// answers, and the extended functions a control program and the hot keys call.
#include "spl/resident.h"

namespace spl {

namespace {

using pc::Machine;
using pc::Regs;

void pass_on(Machine& m, const Spool& s, Regs& r) { m.call_far(s.saved_vector(code::kSavedPrinter), r); }

// Steps 2-5 of storing a character; the caller has waited until the ring is not full.
void store_char(Spool& s, uint8_t ch) {
  uint16_t in = s.get(block::kInPos);
  s.set_ring(in, ch);
  uint16_t p = s.after(in);
  if (p == s.get(block::kPageMark)) s.set(block::kPageMarkValid, 0);
  if (p == s.get(block::kDocMark)) s.set(block::kDocMarkValid, 0);
  uint16_t out = s.get(block::kOutPos);
  if (out == in) s.set(block::kSpoolState, 1);
  if (out == p) s.set(block::kSpoolState, 2);
  s.set(block::kInPos, p);
}

// Function 00h. A full ring makes the call wait, with interrupts enabled, until the feeder has
// taken a character (or, paused on request, until a resume lets it).
void print_char(Machine& m, Spool& s, Regs& r) {
  if (s.get(block::kFeeding)) {
    r.set_ah(printer_status::kIoError);  // only another interrupt can call while we feed
    return;
  }
  if (s.get(block::kSpoolState) == 2) {
    m.sti();
    while (s.get(block::kSpoolState) == 2) m.wait_for_interrupt();
    m.cli();
  }
  store_char(s, r.al());
  r.set_ah(printer_status::kBusy);
}

// Function 02h. While the feeder runs the printer is ours: busy, whatever the ring holds.
void report_status(Machine& m, const Spool& s, Regs& r) {
  uint8_t state = s.get(block::kSpoolState);
  if (state == 2 || s.get(block::kFeeding)) {
    r.set_ah(printer_status::kBusy);
  } else if (state == 1) {
    r.set_ah(printer_status::kReady);
  } else {
    Regs asked = r;
    pass_on(m, s, asked);
    if (asked.ah() & printer_status::kNotBusy) r = asked;
    else r.set_ah(printer_status::kReady);
  }
}

void begin_document(Spool& s) {
  uint16_t in = s.get(block::kInPos);
  s.set_ring(in, kFormFeed);
  s.set(block::kDocMark, in);
  s.set(block::kDocMarkValid, 1);
  uint16_t p = s.after(in);
  s.set(block::kInPos, p);
  if (p == s.get(block::kPageMark)) s.set(block::kPageMarkValid, 0);
  s.set(block::kSpoolState, p == s.get(block::kOutPos) ? 2 : 1);
}

void clear_buffer(Spool& s) {
  uint16_t in = s.get(block::kInPos);
  s.set(block::kSpoolState, 0);
  s.set(block::kOutPos, in);
  s.set(block::kDocMark, in);
  s.set(block::kPageMark, in);
  s.set(block::kDocMarkValid, 1);
  s.set(block::kPageMarkValid, 1);
  s.set(block::kPauseState, 0);
}

uint16_t waiting_chars(const Spool& s) {
  uint16_t size = s.get(block::kBufferSize);
  if (s.get(block::kSpoolState) == 2) return size;
  return static_cast<uint16_t>((s.get(block::kInPos) + size - s.get(block::kOutPos)) % size);
}

bool printing(const Spool& s) { return s.get(block::kSpoolState) != 0 && s.get(block::kPauseState) == 0; }

uint8_t status_byte(const Spool& s, bool done) {
  uint8_t b = done ? status_bits::kDone : 0x00;
  if (!s.get(block::kBufferingOn)) b |= status_bits::kSwitchedOff;
  uint8_t state;
  if (s.get(block::kSpoolState) == 0) {
    bool untouched = s.get(block::kDocMarkValid) && s.get(block::kDocMark) == s.get(block::kInPos);
    state = untouched ? status_bits::kEmpty : status_bits::kIdle;
  } else {
    state = s.get(block::kPauseState) ? status_bits::kPaused : status_bits::kPrinting;
  }
  b |= state;
  if (state == status_bits::kIdle || state == status_bits::kPaused) {
    if (s.get(block::kDocMarkValid)) b |= status_bits::kDocMark;
    if (s.get(block::kPageMarkValid)) b |= status_bits::kPageMark;
  }
  return b;
}

// Reprint from a mark: as resume, and only while the mark's text has not been overwritten.
// A mark at the input position that holds no form feed was put there by a clear (or is the
// start): nothing was stored behind it, and feeding from it would print the whole ring of old
// text, so that reprint is refused. A form feed there begins a page that fills the whole ring.
bool reprint_from(Spool& s, Word mark, Byte valid) {
  if (printing(s) || !s.get(valid)) return false;
  uint16_t from = s.get(mark);
  if (from == s.get(block::kInPos) && s.ring(from) != kFormFeed) return false;
  s.set(block::kOutPos, from);
  s.set(block::kPauseState, 0);
  s.set(block::kSpoolState, 1);
  return true;
}

// Function C8h: where the ring and the current document lie, for a control program that reads
// them. False when its conditions fail.
bool buffer_address(const Spool& s, Regs& r) {
  uint16_t doc = s.get(block::kDocMark), in = s.get(block::kInPos);
  if (printing(s) || !s.get(block::kDocMarkValid) || doc == in) return false;
  r.ds = s.data_seg();
  r.dx = block::kRing;
  r.cx = static_cast<uint16_t>(block::kRing + s.get(block::kBufferSize));
  r.bx = static_cast<uint16_t>(block::kRing + in);
  r.si = static_cast<uint16_t>(block::kRing + doc);
  r.ax = s.get(block::kPageMarkValid) ? 0x008D : 0x0085;
  return true;
}

// The extended functions (AH 80h and above). Switched off, only query and switch-on are ours.
void extended(Machine& m, Spool& s, Regs& r) {
  uint8_t f = r.ah();
  if (!s.get(block::kBufferingOn) && f != fn::kQuery && f != fn::kSwitchOn) {
    pass_on(m, s, r);
    return;
  }
  bool not_feeding = !s.get(block::kFeeding);
  bool waiting = s.get(block::kSpoolState) != 0;
  bool done = false;
  switch (f) {
    case fn::kQuery: done = true; break;
    case fn::kPause:
      if ((done = not_feeding) && waiting) s.set(block::kPauseState, 1);
      break;
    case fn::kResume:
      if ((done = not_feeding && !printing(s))) s.set(block::kPauseState, 0);
      break;
    case fn::kReprintPage: done = not_feeding && reprint_from(s, block::kPageMark, block::kPageMarkValid); break;
    case fn::kReprintDocument: done = not_feeding && reprint_from(s, block::kDocMark, block::kDocMarkValid); break;
    case fn::kClear:
      if ((done = not_feeding)) clear_buffer(s);
      break;
    case fn::kNewDocument:
      if ((done = not_feeding && s.get(block::kSpoolState) != 2)) begin_document(s);
      break;
    case fn::kSwitchOff:
      if ((done = not_feeding)) {
        s.set(block::kBufferingOn, 0);
        if (waiting) s.set(block::kPauseState, 1);
      }
      break;
    case fn::kSwitchOn:
      if ((done = not_feeding)) s.set(block::kBufferingOn, 1);
      break;
    case fn::kBufferAddress:
      if (not_feeding && buffer_address(s, r)) return;
      break;
    default: break;  // unknown while switched on: refused
  }
  r.set_ah(0);
  r.set_al(status_byte(s, done));
  r.bx = waiting_chars(s);
}

void serve(Machine& m, Spool& s, Regs& r) {
  if (r.dx != s.get(block::kPrinterIndex)) {
    pass_on(m, s, r);
    return;
  }
  if (r.ah() >= 0x80) {
    extended(m, s, r);
    return;
  }
  if (!s.get(block::kBufferingOn)) {
    pass_on(m, s, r);
    return;
  }
  switch (r.ah()) {
    case 0x00: print_char(m, s, r); break;
    case 0x02: report_status(m, s, r); break;
    default: r.set_ah(printer_status::kReady); break;  // initialise and the rest: nothing to do
  }
}

}  // namespace

void printer_handler(Machine& m, Regs& r, pc::FarPtr entry) {
  Spool s = Spool::from_entry(m.mem(), entry, code::kPrinterEntry);
  // The interrupt entered with interrupts disabled; its return gives the caller's flag back.
  bool enabled = m.interrupts_enabled();
  m.cli();
  serve(m, s, r);
  if (enabled) m.sti();
}

}  // namespace spl
