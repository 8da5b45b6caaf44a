// The configurator: its entry point and the run state that every routine of it works on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dkcfg/config_block.h"
#include "dkcfg/fields.h"
#include "dkcfg/forms.h"
#include "screen/heap.h"
#include "screen/screen.h"

namespace pc {
class Machine;
}

namespace dkcfg {

inline constexpr int kProgramFileField = 100;  // bytes, its zero included

// One run of the configurator.
struct Dkcfg {
  // `own`: the own block the run takes its colours and settings from (a test may give another).
  explicit Dkcfg(pc::Machine& m, const ConfigBlock& own_block);
  explicit Dkcfg(pc::Machine& m);
  Dkcfg(const Dkcfg&) = delete;
  Dkcfg& operator=(const Dkcfg&) = delete;

  pc::Machine& machine;
  screen::Screen screen;
  const ConfigBlock own;  // the own block as the program file holds it; never changed in a run

  bool quick_mode = false;
  bool file_given = false;
  std::array<char, kProgramFileField> program_file{};  // as check_filespec normalised it
  uint16_t start_time = 0;                             // seconds x 100 + hundredths
  uint8_t saved_top_left_attribute = 0x07;
  std::array<char, 6> signature_pattern;

  screen::HeapBlock work_memory;  // the work block, taken once at start-up
  ConfigBlock& work() { return *reinterpret_cast<ConfigBlock*>(work_memory.data()); }
  uint64_t block_position = 0;  // 0: not found; in memory only, so as wide as the file

  FieldBuffers fields{};
  Forms forms;

  std::array<uint8_t, 109> status_save{};        // row 25, columns 1-54, and a zero
  std::array<uint8_t, 4001> error_screen_save{};  // the whole screen under an error report
  std::array<char, 40> filespec_message{};        // its first character is the refused one
};

// The program's main routine: exit codes 0, 4, 7, 16, 17 and 18.
int dkcfg_main(pc::Machine& m);

}  // namespace dkcfg
