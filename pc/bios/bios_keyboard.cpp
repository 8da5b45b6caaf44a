// Keyboard BIOS: the interrupt 09h handler that turns codes from port 60h into shift flags and key
// words, and the keyboard service 16h that programs call.
#include "pc/bios/bios.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

uint16_t head(Machine& m) { return m.mem().read16(bios_data(bda::kKbdHead)); }
uint16_t tail(Machine& m) { return m.mem().read16(bios_data(bda::kKbdTail)); }

uint16_t advance(Machine& m, uint16_t p) {
  p = static_cast<uint16_t>(p + 2);
  return p >= m.mem().read16(bios_data(bda::kKbdBufferLimit)) ? m.mem().read16(bios_data(bda::kKbdBufferStart)) : p;
}

bool buffer_empty(Machine& m) { return head(m) == tail(m); }

uint16_t take_key(Machine& m) {
  uint16_t h = head(m);
  uint16_t key = m.mem().read16(bios_data(h));
  m.mem().write16(bios_data(bda::kKbdHead), advance(m, h));
  return key;
}

// Keys whose make code changes the shift flags instead of giving a key word.
struct ShiftKey {
  uint8_t scan;
  uint8_t bit;
  bool toggle;  // lock keys flip on each press; modifiers are held
};
constexpr ShiftKey kShiftKeys[] = {
    {keys::kScanRightShift, shift::kRightShift, false},
    {keys::kScanLeftShift, shift::kLeftShift, false},
    {keys::kScanCtrl, shift::kCtrl, false},
    {keys::kScanAlt, shift::kAlt, false},
    {keys::kScanCaps, shift::kCapsLock, true},
    {keys::kScanNum, shift::kNumLock, true},
    {keys::kScanScroll, shift::kScrollLock, true},
};

}  // namespace

bool bios_enqueue_key(Machine& m, uint16_t key) {
  uint16_t t = tail(m);
  uint16_t next = advance(m, t);
  if (next == head(m)) return false;
  m.mem().write16(bios_data(t), key);
  m.mem().write16(bios_data(bda::kKbdTail), next);
  return true;
}

void bios_keyboard_irq(Machine& m, Regs&, FarPtr) {
  uint8_t code = m.in(0x60);
  uint8_t ascii = m.keyboard().pending_ascii();
  FarPtr flags_at = bios_data(bda::kKbdFlags);
  uint8_t flags = m.mem().read8(flags_at);
  bool released = code & 0x80;
  uint8_t scan = code & 0x7F;

  bool handled = false;
  bool ctrl_break = scan == keys::kScanScroll && (flags & shift::kCtrl);
  for (const auto& k : kShiftKeys) {
    if (k.scan != scan || ctrl_break) continue;
    if (k.toggle) {
      if (!released) flags ^= k.bit;
    } else {
      flags = released ? (flags & ~k.bit) : (flags | k.bit);
    }
    handled = true;
  }
  if (!handled && !released) {
    if (ctrl_break) {
      m.mem().write16(bios_data(bda::kKbdHead), tail(m));
      Regs r;
      m.int86(0x1B, r);
      bios_enqueue_key(m, 0x0000);
    } else {
      // The Insert toggle flips on every press of Ins (the key word is still stored).
      if (scan == keys::kScanIns && ascii == 0) flags ^= shift::kInsert;
      if ((scan || ascii) && !bios_enqueue_key(m, static_cast<uint16_t>(scan << 8 | ascii))) bios_beep(m);
    }
  }
  m.mem().write8(flags_at, flags);
  // Acknowledge to the keyboard, then end of interrupt to the controller.
  uint8_t p61 = m.in(0x61);
  m.out(0x61, p61 | 0x80);
  m.out(0x61, p61);
  m.out(0x20, 0x20);
}

void bios_keyboard(Machine& m, Regs& r, FarPtr) {
  switch (r.ah()) {
    case 0x00: /* read key, waiting */
    case 0x10:
      while (buffer_empty(m)) m.wait_for_input();
      r.ax = take_key(m);
      break;
    case 0x01: /* key waiting? */
    case 0x11:
      if (buffer_empty(m)) m.poll_found_nothing();
      if (buffer_empty(m)) {
        r.set_zero(true);
      } else {
        r.set_zero(false);
        r.ax = m.mem().read16(bios_data(head(m)));
      }
      break;
    case 0x02: /* shift flags */
    case 0x12:
      r.set_al(m.mem().read8(bios_data(bda::kKbdFlags)));
      if (r.ah() == 0x12) r.set_ah(m.mem().read8(bios_data(bda::kKbdFlags2)));
      m.neutral_call();
      break;
    case 0x05: /* store a key word (CX) in the buffer */ r.set_al(bios_enqueue_key(m, r.cx) ? 0 : 1); break;
    default: break;
  }
}

}  // namespace pc
