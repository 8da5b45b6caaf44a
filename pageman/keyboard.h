// Keys as the menu and the text display read them through DOS: the ASCII byte, or after a 0 byte
// the scan code of an extended key; and the discarding of keys typed ahead.
#pragma once

#include <cstdint>

#include "pageman/viewer.h"

namespace pageman {

struct Key {
  bool extended;  // `code` is a scan code
  uint8_t code;
  friend bool operator==(Key, Key) = default;
};

constexpr Key ascii_key(uint8_t c) { return {false, c}; }
constexpr Key extended_key(uint8_t scan) { return {true, scan}; }

inline constexpr Key kEscKey = ascii_key(0x1B), kEnterKey = ascii_key(0x0D);
inline constexpr uint8_t kScanF1 = 0x3B, kScanF2 = 0x3C, kScanF4 = 0x3E, kScanF5 = 0x3F, kScanF6 = 0x40, kScanF7 = 0x41,
                         kScanF9 = 0x43, kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49, kScanGreyMinus = 0x4A,
                         kScanLeft = 0x4B, kScanCentre = 0x4C, kScanRight = 0x4D, kScanGreyPlus = 0x4E, kScanEnd = 0x4F,
                         kScanDown = 0x50, kScanPgDn = 0x51;

// Drops every key typed ahead, so that a held key does not run on after it is let go.
void discard_typeahead(Viewer& v);

// The menu's read: type-ahead discarded, the first byte without a Ctrl-Break check.
Key read_menu_key(Viewer& v);
// The text display's read: type-ahead discarded, Ctrl-Break ends the program through DOS.
Key read_text_key(Viewer& v);

}  // namespace pageman
