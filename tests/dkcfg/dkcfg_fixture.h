// The configurator on a headless PC whose drive C: is a temporary folder, with builders for
// program files that carry a settings block, and a way to run routines inside a running program.
#pragma once

#include <functional>
#include <string>

#include "dkcfg/config_block.h"
#include "dkcfg/dkcfg.h"
#include "dkcfg/own_block.h"
#include "pc/headless/headless_pc.h"
#include "pc/machine/keyboard.h"
#include "screen/break_handlers.h"
#include "tests/support/test_folder.h"

namespace dkcfg::testing {

using pc::headless::HeadlessPc;

inline std::string block_bytes(const ConfigBlock& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// The own block's defaults with the organizer flag set: an organizer's block.
inline ConfigBlock organizer_block() {
  ConfigBlock b = read_own_block();
  set16(b, field::kOrganizerFlag, 1);
  return b;
}

// A program file of `size` bytes of filler (no 'Z' in it) with the block at `at`.
inline std::string program_file(uint32_t size, uint32_t at, const ConfigBlock& block) {
  std::string file(size, '\0');
  for (uint32_t i = 0; i < size; ++i) file[i] = static_cast<char>('a' + i % 23);
  file.replace(at, block.size(), block_bytes(block));
  file.resize(size);
  return file;
}

struct Rig {
  explicit Rig(const pc::MachineConfig& config = {}) : pc(config) {
    pc.map_drive('C', folder.root());
    pc.redirect(1);
    pc.redirect(2);
  }
  int run(const std::string& tail) { return pc.run(dkcfg_main, tail); }
  // Runs `body` with a configurator context inside a running program, the critical-error
  // capture in force as in the menu loop.
  int inside(const std::function<void(Dkcfg&)>& body, const ConfigBlock& own = read_own_block()) {
    return pc.run([&](pc::Machine& m) {
      Dkcfg d(m, own);
      d.work_memory = d.screen.heap.allocate(kBlockSize);
      screen::install_break_handlers(d.screen);
      body(d);
      screen::remove_break_handlers(d.screen);
      return 0;
    });
  }
  std::string row(int r) { return pc.row_text(r - 1); }  // rows from 1
  std::string out() { return pc.stream(1); }
  std::string err() { return pc.stream(2); }

  test_support::TestFolder folder{"dkcfg-test"};
  HeadlessPc pc;
};

inline pc::KeyStroke key_of(char c) { return pc::keys::from_char(c); }

}  // namespace dkcfg::testing
