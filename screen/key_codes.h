// Key codes as read_key gives them: the ASCII code of an ordinary key, 256 + the scan code of an
// extended one.
#pragma once

namespace screen::key {

inline constexpr int kCtrlC = 3, kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
inline constexpr int kExtended = 256;
inline constexpr int kShiftTab = 271, kF1 = 315, kF2 = 316, kF3 = 317, kF4 = 318, kF5 = 319, kF6 = 320, kF7 = 321,
                     kF8 = 322, kF9 = 323, kF10 = 324, kHome = 327, kUp = 328, kPgUp = 329, kLeft = 331, kRight = 333,
                     kEnd = 335, kDown = 336, kPgDn = 337, kIns = 338, kDel = 339, kCtrlEnd = 373, kCtrlHome = 375;

}  // namespace screen::key
