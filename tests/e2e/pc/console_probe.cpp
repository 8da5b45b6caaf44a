// A test program for the terminal console: draws coloured cells, every glyph and text straight
// into display memory, shows the BIOS code of each key it reads, and ends on "q" leaving its
// final screen (exit code 5). With the word TTY on its command line it only prints lines
// through DOS, as a program that never touches the screen does.
#include <cstdio>
#include <string>
#include <string_view>

#include "pc/calls/bios_calls.h"
#include "pc/machine/cp437.h"
#include "pc/calls/dos_calls.h"
#include "pc/host/host_main.h"
#include "pc/machine/machine.h"

namespace {

using namespace pc::literals;

constexpr int kKeysPerRow = 16;
constexpr int kHistoryRow = 18, kHistoryRows = 6;

struct Probe {
  pc::Machine& m;
  uint16_t seg = 0;
  int keys = 0;

  void put(int row, int col, std::string_view text, uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      auto off = static_cast<uint16_t>((row * 80 + col + static_cast<int>(i)) * 2);
      m.mem().write8({seg, off}, static_cast<uint8_t>(text[i]));
      m.mem().write8({seg, static_cast<uint16_t>(off + 1)}, attr);
    }
  }

  void draw() {
    put(0, 0, "Console probe", 0x1F);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        put(2 + bg, fg, std::string(1, "0123456789ABCDEF"[fg]), static_cast<uint8_t>(bg << 4 | fg));
    put(2, 20, "BLINK", 0x8E);
    put(3, 20, "Grüße ÄÖÜ ═╗║╚ ░▒▓ αßπ"_dos, 0x07);
    for (int ch = 0; ch < 256; ++ch) put(12 + ch / 64, ch % 64, std::string(1, static_cast<char>(ch)), 0x07);
    put(17, 0, "Last key:", 0x07);
    put(24, 0, "Press q to end", 0x70);
  }

  void show_key(uint16_t code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", code);
    put(17, 10, hex, 0x0E);
    int slot = keys++ % (kKeysPerRow * kHistoryRows);
    put(kHistoryRow + slot / kKeysPerRow, (slot % kKeysPerRow) * 5, hex, 0x07);
    char flags[16];
    std::snprintf(flags, sizeof flags, "Shift %02X", pc::kbd_shift_flags(m));
    put(17, 40, flags, 0x07);
    pc::video_set_cursor(m, 17, 14);
  }
};

int probe_main(pc::Machine& m) {
  auto tail_at = pc::FarPtr{m.process().psp, 0x81};
  std::string tail;
  for (uint8_t n = m.mem().read8({m.process().psp, 0x80}), i = 0; i < n; ++i)
    tail += static_cast<char>(m.mem().read8(tail_at.plus(i)));
  if (tail.find("TTY") != std::string::npos) {
    pc::dos_print_string(m, "Teletype line one\r\n$");
    pc::dos_print_string(m, "Zwei: Grüße ÄÖÜ ═╗\r\n$"_dos);
    pc::dos_print_string(m, "Line three\r\n$");
    return 0;
  }
  Probe p{m};
  p.seg = pc::video_get_mode(m).mode == 7 ? 0xB000 : 0xB800;
  pc::video_scroll(m, true, 0, 0x07, 0, 0, 24, 79);
  p.draw();
  pc::video_set_cursor(m, 17, 14);
  for (;;) {
    uint16_t code = pc::kbd_read(m);
    p.show_key(code);
    if ((code & 0xFF) == 'q') break;
  }
  p.put(24, 0, "Probe ended.  ", 0x07);
  pc::video_set_cursor(m, 24, 13);
  pc::dos_print_string(m, "Probe output: Grüße ═╗\r\n$"_dos);
  return 5;
}

}  // namespace

int main(int argc, char** argv) { return pc::host::run_on_host(argc, argv, probe_main, {"desk_console_probe", true}); }
