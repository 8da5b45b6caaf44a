// Terminal input decoding. xterm's modifier parameter (CSI 1;5H is Ctrl-Home) is 1 + a sum of
// Shift 1, Alt 2, Ctrl 4; an Esc before a letter or digit is Alt held with it, an Esc before
// an upper-case letter Alt and Left Shift.
#include "pc/host/terminal/key_decoder.h"

#include <cstdint>

#include "pc/machine/cp437.h"

namespace pc::host {

namespace {

constexpr int kEsc = 0x1B;

// Cursor and editing keys: the plain scan code and, where the PC has one, the Ctrl code.
struct NavKey {
  uint8_t scan;
  uint8_t ctrl_scan;  // 0: Ctrl gives the plain key
};
constexpr NavKey kHome{0x47, 0x77}, kUp{0x48, 0}, kPgUp{0x49, 0x84}, kLeft{0x4B, 0x73}, kRight{0x4D, 0x74},
    kEnd{0x4F, 0x75}, kDown{0x50, 0}, kPgDn{0x51, 0x76}, kIns{0x52, 0}, kDel{0x53, 0};

// xterm modifiers as shift bits (Alt does not change a cursor key on the PC, so it is dropped
// there; function keys have Alt codes of their own).
uint8_t shifts_of(int modifier) {
  if (modifier < 2) return 0;
  int bits = modifier - 1;
  uint8_t s = 0;
  if (bits & 1) s |= shift::kLeftShift;
  if (bits & 2) s |= shift::kAlt;
  if (bits & 4) s |= shift::kCtrl;
  return s;
}

void push_nav(std::vector<KeyStroke>& out, NavKey k, int modifier) {
  uint8_t s = shifts_of(modifier) & static_cast<uint8_t>(~shift::kAlt);
  if ((s & shift::kCtrl) && k.ctrl_scan) {
    out.push_back({k.ctrl_scan, 0, s});
    return;
  }
  out.push_back({k.scan, 0, static_cast<uint8_t>(s & ~shift::kCtrl)});
}

void push_function(std::vector<KeyStroke>& out, int n, int modifier) {
  if (n >= 1 && n <= 10) out.push_back(keys::function_key(n, shifts_of(modifier)));
}

// A single byte that is not the start of a sequence.
void push_byte(std::vector<KeyStroke>& out, uint8_t b) {
  switch (b) {
    case 0x0D: out.push_back(keys::kEnter); return;
    case 0x09: out.push_back(keys::kTab); return;
    case 0x08:
    case 0x7F: out.push_back(keys::kBackspace); return;
    case 0x00: out.push_back({0x03, 0x00, shift::kCtrl}); return;  // Ctrl-2
    case 0x1C: out.push_back({0x2B, 0x1C, shift::kCtrl}); return;  // Ctrl-backslash
    case 0x1D: out.push_back({0x1B, 0x1D, shift::kCtrl}); return;  // Ctrl-]
    case 0x1E: out.push_back({0x07, 0x1E, shift::kCtrl}); return;  // Ctrl-6
    case 0x1F: out.push_back({0x0C, 0x1F, shift::kCtrl}); return;  // Ctrl-minus
    default: break;
  }
  if (b < 0x20) {
    out.push_back(keys::ctrl(static_cast<char>('a' + b - 1)));
    return;
  }
  out.push_back(keys::from_char(static_cast<char>(b)));
}

// The rest of a UTF-8 character whose first byte is `lead`.
void push_utf8(std::vector<KeyStroke>& out, ByteSource& src, uint8_t lead, int wait_ms) {
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0) return;  // a stray continuation byte
  char bytes[4] = {static_cast<char>(lead)};
  for (int k = 1; k <= extra; ++k) {
    int b = src.next(wait_ms);
    if (b < 0 || (b & 0xC0) != 0x80) return;
    bytes[k] = static_cast<char>(b);
  }
  std::size_t i = 0;
  int code = cp437_from_unicode(utf8_next(bytes, static_cast<std::size_t>(extra + 1), i));
  if (code >= 0x80) out.push_back({0, static_cast<uint8_t>(code)});
}

// The largest parameter any key's sequence carries is two digits; anything beyond this is junk.
constexpr int kMaxParameter = 9999;

// CSI: parameters, then a final byte. `first` is the byte after "ESC [".
void push_csi(std::vector<KeyStroke>& out, ByteSource& src, int first, int wait_ms) {
  if (first == '[') {  // Linux console: ESC [ [ A .. E are F1 .. F5
    int f = src.next(wait_ms);
    if (f >= 'A' && f <= 'E') push_function(out, f - 'A' + 1, 1);
    return;
  }
  int params[2] = {0, 0};
  int count = 0;
  bool too_long = false;  // a parameter no key has: the sequence is read to its end and dropped
  int b = first;
  for (;;) {
    if (b < 0) return;  // cut short: nothing to make of it
    if (b >= '0' && b <= '9') {
      if (count < 2) {
        params[count] = params[count] * 10 + (b - '0');
        if (params[count] > kMaxParameter) {
          too_long = true;
          params[count] = 0;
        }
      }
    } else if (b == ';') {
      ++count;
    } else if (b >= 0x40 && b <= 0x7E) {
      break;
    } else if (b < 0x20 || b > 0x7E) {
      return;  // not a sequence byte: drop what came so far
    }
    b = src.next(wait_ms);
  }
  if (too_long) return;
  int modifier = count >= 1 ? params[1] : 1;
  switch (b) {
    case 'A': push_nav(out, kUp, modifier); return;
    case 'B': push_nav(out, kDown, modifier); return;
    case 'C': push_nav(out, kRight, modifier); return;
    case 'D': push_nav(out, kLeft, modifier); return;
    case 'H': push_nav(out, kHome, modifier); return;
    case 'F': push_nav(out, kEnd, modifier); return;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': push_function(out, b - 'P' + 1, modifier); return;
    case 'Z': out.push_back(keys::kShiftTab); return;
    case '~': break;
    default: return;
  }
  switch (params[0]) {
    case 1:
    case 7: push_nav(out, kHome, modifier); return;
    case 2: push_nav(out, kIns, modifier); return;
    case 3: push_nav(out, kDel, modifier); return;
    case 4:
    case 8: push_nav(out, kEnd, modifier); return;
    case 5: push_nav(out, kPgUp, modifier); return;
    case 6: push_nav(out, kPgDn, modifier); return;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: push_function(out, params[0] - 10, modifier); return;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: push_function(out, params[0] - 11, modifier); return;
    default: return;
  }
}

// SS3: "ESC O", an optional modifier digit, a final byte.
void push_ss3(std::vector<KeyStroke>& out, ByteSource& src, int b, int wait_ms) {
  int modifier = 1;
  if (b >= '1' && b <= '9') {
    modifier = b - '0';
    b = src.next(wait_ms);
  }
  switch (b) {
    case 'A': push_nav(out, kUp, modifier); return;
    case 'B': push_nav(out, kDown, modifier); return;
    case 'C': push_nav(out, kRight, modifier); return;
    case 'D': push_nav(out, kLeft, modifier); return;
    case 'H': push_nav(out, kHome, modifier); return;
    case 'F': push_nav(out, kEnd, modifier); return;
    case 'M': out.push_back(keys::kEnter); return;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': push_function(out, b - 'P' + 1, modifier); return;
    default: return;
  }
}

}  // namespace

std::vector<KeyStroke> decode_keys(ByteSource& src, int wait_ms) {
  std::vector<KeyStroke> out;
  int b = src.next(0);
  while (b >= 0) {
    if (b != kEsc) {
      if (b >= 0x80) push_utf8(out, src, static_cast<uint8_t>(b), wait_ms);
      else push_byte(out, static_cast<uint8_t>(b));
      b = src.next(0);
      continue;
    }
    int c = src.next(wait_ms);
    if (c == '[') {
      push_csi(out, src, src.next(wait_ms), wait_ms);
    } else if (c == 'O') {
      int d = src.next(wait_ms);
      if (d < 0) out.push_back(keys::alt('o', shift::kLeftShift));  // Alt-Shift-O typed alone
      else push_ss3(out, src, d, wait_ms);
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(keys::alt(static_cast<char>(c)));
    } else if (c >= 'A' && c <= 'Z') {
      out.push_back(keys::alt(static_cast<char>(c), shift::kLeftShift));
    } else {
      // A lone Esc; whatever followed it is a key of its own.
      out.push_back(keys::kEsc);
      b = c;
      continue;
    }
    b = src.next(0);
  }
  return out;
}

}  // namespace pc::host
