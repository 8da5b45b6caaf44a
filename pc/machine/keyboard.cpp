// Key strokes into make and break codes, and the US key layout used to name keys.
#include "pc/machine/keyboard.h"

#include <cctype>

#include "pc/machine/machine.h"

namespace pc {

namespace {
struct ModifierKey {
  uint8_t bit;
  uint8_t scan;
};
constexpr ModifierKey kModifiers[] = {
    {shift::kRightShift, keys::kScanRightShift},
    {shift::kLeftShift, keys::kScanLeftShift},
    {shift::kCtrl, keys::kScanCtrl},
    {shift::kAlt, keys::kScanAlt},
};

// Unshifted and shifted characters of the main keys, indexed by scan code.
constexpr const char* kPlain = "\0\x1b" "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ";
constexpr const char* kShifted = "\0\x1b" "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 ";
constexpr int kLayoutKeys = 0x3A;
}  // namespace

void Keyboard::send_code(Machine& m, uint8_t code, uint8_t ascii) {
  queue_.push_back({code, ascii});
  m.raise_irq(1);
}

bool Keyboard::load_next() {
  if (queue_.empty()) return false;
  port60_ = queue_.front().code;
  ascii_ = queue_.front().ascii;
  queue_.pop_front();
  return true;
}

void Keyboard::press(Machine& m, KeyStroke k) {
  uint8_t held = m.mem().read8(bios_data(bda::kKbdFlags)) & shift::kHeld;
  uint8_t added = 0;
  for (const auto& mod : kModifiers) {
    if ((k.shifts & mod.bit) && !(held & mod.bit)) {
      send_code(m, mod.scan);
      added |= mod.bit;
    }
  }
  send_code(m, k.scan, k.ascii);
  send_code(m, k.scan | 0x80);
  for (const auto& mod : kModifiers)
    if (added & mod.bit) send_code(m, mod.scan | 0x80);
}

void Keyboard::set_locks(Machine& m, uint8_t lock_bits) {
  FarPtr flags = bios_data(bda::kKbdFlags);
  m.mem().write8(flags, (m.mem().read8(flags) & ~shift::kLocks) | (lock_bits & shift::kLocks));
}

namespace keys {

KeyStroke function_key(int n, uint8_t shifts) {
  uint8_t scan = static_cast<uint8_t>(0x3A + n);  // F1 = 3Bh .. F10 = 44h
  if (shifts & shift::kAlt) scan = static_cast<uint8_t>(0x67 + n);
  else if (shifts & shift::kCtrl) scan = static_cast<uint8_t>(0x5D + n);
  else if (shifts & (shift::kLeftShift | shift::kRightShift)) scan = static_cast<uint8_t>(0x53 + n);
  return {scan, 0, shifts};
}

uint8_t scan_of_char(char c) {
  for (int s = 1; s < kLayoutKeys; ++s)
    if (kPlain[s] == c || kShifted[s] == c) return static_cast<uint8_t>(s);
  return c == ' ' ? 0x39 : 0;
}

KeyStroke from_char(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 1 && u <= 26 && c != '\b' && c != '\t' && c != '\r') return ctrl(static_cast<char>('a' + u - 1));
  if (c == ' ') return {0x39, 0x20};
  for (int s = 1; s < kLayoutKeys; ++s) {
    if (kPlain[s] == c) return {static_cast<uint8_t>(s), u};
    if (kShifted[s] == c) return {static_cast<uint8_t>(s), u, shift::kLeftShift};
  }
  return {0, u};  // a character no key carries (Alt-keypad entry): the BIOS stores scan 0
}

KeyStroke alt(char c, uint8_t more_shifts) {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  uint8_t scan = scan_of_char(lower);
  if (lower >= '1' && lower <= '9') scan = static_cast<uint8_t>(0x78 + lower - '1');
  if (lower == '0') scan = 0x81;
  return {scan, 0, static_cast<uint8_t>(shift::kAlt | more_shifts)};
}

KeyStroke ctrl(char c) {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {scan_of_char(lower), static_cast<uint8_t>(lower & 0x1F), shift::kCtrl};
}

}  // namespace keys
}  // namespace pc
