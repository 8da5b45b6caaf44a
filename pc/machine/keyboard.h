// The keyboard as the PC sees it: key strokes become make and break codes on port 60h, each
// raising interrupt 09h, whose BIOS handler keeps the shift flags and the key buffer.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

class Machine;

// Shift bits as the BIOS keeps them in 0040h:0017h.
namespace shift {
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kInsert = 0x80;
inline constexpr uint8_t kHeld = 0x0F;
inline constexpr uint8_t kLocks = 0x70;
}  // namespace shift

// One key pressed with the modifiers held for it. `ascii` is what the BIOS stores beside the scan
// code (0 for extended keys); `shifts` is a set of the held bits above.
struct KeyStroke {
  uint8_t scan = 0;
  uint8_t ascii = 0;
  uint8_t shifts = 0;
  // The BIOS key word: scan code high, ASCII low.
  constexpr uint16_t code() const { return static_cast<uint16_t>(scan << 8 | ascii); }
  friend constexpr bool operator==(KeyStroke, KeyStroke) = default;
};

class Keyboard {
 public:
  // Sends the key as the keyboard would: make codes of the modifiers not yet held, the key's make
  // and break codes, then break codes of those modifiers.
  void press(Machine& m, KeyStroke k);
  // A lone make or break code (lock keys, modifiers held across keys).
  void send_code(Machine& m, uint8_t code, uint8_t ascii = 0);
  // Lock states as the host reports them (bits 10h, 20h, 40h of the shift flags).
  void set_locks(Machine& m, uint8_t lock_bits);

  uint8_t data_port() const { return port60_; }     // port 60h
  uint8_t pending_ascii() const { return ascii_; }   // the character of the code on port 60h

  // The interrupt controller's side: puts the next queued code on port 60h; false when none.
  bool load_next();
  bool has_queued() const { return !queue_.empty(); }

 private:
  struct Code {
    uint8_t code;
    uint8_t ascii;
  };
  std::deque<Code> queue_;  // codes sent but not yet taken by interrupt 09h
  uint8_t port60_ = 0;
  uint8_t ascii_ = 0;
};

// Scan codes of the keys the programs use, and strokes built from characters (US layout).
namespace keys {
inline constexpr uint8_t kScanLeftShift = 0x2A, kScanRightShift = 0x36, kScanCtrl = 0x1D, kScanAlt = 0x38,
                         kScanCaps = 0x3A, kScanNum = 0x45, kScanScroll = 0x46, kScanIns = 0x52;

inline constexpr KeyStroke kEsc{0x01, 0x1B}, kEnter{0x1C, 0x0D}, kTab{0x0F, 0x09},
    kShiftTab{0x0F, 0x00, shift::kLeftShift}, kBackspace{0x0E, 0x08}, kHome{0x47, 0}, kUp{0x48, 0}, kPgUp{0x49, 0},
    kLeft{0x4B, 0}, kRight{0x4D, 0}, kEnd{0x4F, 0}, kDown{0x50, 0}, kPgDn{0x51, 0}, kIns{0x52, 0}, kDel{0x53, 0},
    kCtrlEnd{0x75, 0, shift::kCtrl}, kCtrlHome{0x77, 0, shift::kCtrl}, kCtrlC{0x2E, 0x03, shift::kCtrl},
    kCtrlBreak{0x46, 0x00, shift::kCtrl};

// F1..F10, optionally with Shift, Ctrl or Alt held (their own scan codes, as the BIOS gives them).
KeyStroke function_key(int n, uint8_t shifts = 0);
// A printable character or control character as typed on a US keyboard.
KeyStroke from_char(char c);
// Alt held with a letter or digit: ASCII 0 and the key's scan code.
KeyStroke alt(char c, uint8_t more_shifts = 0);
// Ctrl held with a letter: the control character.
KeyStroke ctrl(char c);
// Scan code of the key that carries a character on a US keyboard, 0 when none does.
uint8_t scan_of_char(char c);
}  // namespace keys

}  // namespace pc
