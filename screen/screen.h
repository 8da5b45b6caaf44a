// The library's context: the machine it works on and the variables of the screen, keyboard,
// message line and form editor, one set per program. Every routine of the library takes it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "pc/machine/cp437.h"
#include "pc/machine/regs.h"
#include "screen/build.h"
#include "screen/heap.h"

namespace pc {
class Machine;
}

namespace screen {

// The program's field validator (validate_key): given the key, the field's type code and where to
// put a message. Nonzero accepts the key, which it may have replaced; 0 refuses, with the message
// it stored (0 for none). Every program that runs edit_form supplies one.
using FieldValidator = std::function<int(int16_t* key, uint8_t code, const char** message)>;

// What only the configurator's build has.
struct DkcfgParts {
  // The configurator's sound gate, its beep and beep_tone: the message line's buzz and the
  // editor's end-of-fields tone sound through them. Unset, the library sounds directly.
  std::function<void()> beep;
  std::function<void(int frequency, int duration)> beep_tone;
  // Recorded by the critical-error handler: low byte the DOS critical-error code, high byte 1
  // for a disk, 0 for another device. Read and cleared by take_critical_error.
  uint16_t critical_error_word = 0;
  // Vectors 1Bh, 23h and 24h as install_break_handlers found them.
  pc::FarPtr saved_ctrl_break, saved_ctrl_c, saved_critical;
};

// What only the directory editor's build has.
struct TeleditParts {
  const char* no_room_message = pc::kDosText<"No room for insert.">.data();
};

using BuildParts = std::conditional_t<kDkcfgBuild, DkcfgParts, TeleditParts>;

struct Screen : BuildParts {
  explicit Screen(pc::Machine& m, FieldValidator validator = {}) : machine(m), validate_key(std::move(validator)) {}
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  pc::Machine& machine;
  FieldValidator validate_key;

  uint16_t screen_rows = 25;            // rows of forms, of the cell map and of the cursor wrap
  uint16_t message_attribute = 0x0F;    // low byte: attribute of the message line
  uint16_t mono_cursor_shape = 0x0C0D;  // start line high, end line low; mode 7
  uint16_t colour_cursor_shape = 0x0607;
  uint16_t indicator_flags = 0;         // lock-key bits (shift state AND F0h) last shown on row 25
  uint16_t indicator_redraw = 1;        // nonzero: draw all four indicators at the next chance
  uint16_t key_ready = 0;               // the last key_waiting of get_key
  uint16_t message_pending = 0;         // a message covers row 25 until the editor's next key
  std::array<uint8_t, 161> message_save{};  // row 25 under the message, and save_cells' zero

  const int16_t* exit_keys = nullptr;   // zero-terminated keys that end edit_form; 0 = none
  const char* protected_message = kDkcfgBuild ? pc::kDosText<"Protected Position.">.data()
                                              : pc::kDosText<"Protected position.">.data();

  Heap heap;
};

}  // namespace screen
