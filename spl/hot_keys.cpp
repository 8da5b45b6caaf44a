// The keyboard handler: Alt-LeftShift-X clears the buffer and Alt-LeftShift-B begins a new
// document, through the printer service for this copy's printer; both keys are taken out of
// the keyboard stream. Every other code goes to the previous handler.
#include "pc/machine/address_map.h"
#include "pc/machine/keyboard.h"
#include "spl/resident.h"

namespace spl {

namespace {
constexpr uint8_t kMakeX = 0x2D, kMakeB = 0x30;
constexpr uint8_t kHotShifts = pc::shift::kAlt | pc::shift::kLeftShift;

// What the BIOS would have done with the code: acknowledge it to the keyboard, then tell the
// interrupt controller that the interrupt is over.
void swallow_key(pc::Machine& m) {
  uint8_t p61 = m.in(0x61);
  m.out(0x61, static_cast<uint8_t>(p61 | 0x80));
  m.out(0x61, p61);
  m.out(0x20, 0x20);
}
}  // namespace

void keyboard_handler(pc::Machine& m, pc::Regs& r, pc::FarPtr entry) {
  Spool s = Spool::from_entry(m.mem(), entry, code::kKeyboardEntry);
  uint8_t scan = m.in(0x60);
  uint8_t shifts = m.mem().read8(pc::bios_data(pc::bda::kKbdFlags));
  if ((shifts & kHotShifts) != kHotShifts || (scan != kMakeX && scan != kMakeB)) {
    m.call_far(s.saved_vector(code::kSavedKeyboard), r);
    return;
  }
  swallow_key(m);
  bool clear = scan == kMakeX;
  if (s.get(block::kFeeding)) {  // the feeding pass carries it out at its end
    s.set(block::kDeferredKeys,
          static_cast<uint8_t>(s.get(block::kDeferredKeys) | (clear ? kDeferredClear : kDeferredNewDocument)));
    return;
  }
  pc::Regs call;
  call.set_ah(clear ? fn::kClear : fn::kNewDocument);
  call.dx = s.get(block::kPrinterIndex);
  m.int86(0x17, call);
}

}  // namespace spl
