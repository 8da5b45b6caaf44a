// Bytes sent to the terminal when the topic menu's selection moves one entry: the viewer's two
// screens (before and after Down, taken from the headless PC) drawn by the console's renderer,
// beside a minimal ncurses program (the reference) that paints the same two screens. Prints both and their ratio
// (goal: at most 200 bytes).
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pageman/pageman.h"
#include "pc/machine/address_map.h"
#include "pc/machine/cp437.h"
#include "pc/headless/headless_pc.h"
#include "pc/host/terminal/cell_style.h"
#include "pc/host/terminal/screen_renderer.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Cells = std::vector<uint8_t>;
constexpr int kRows = 25, kCols = 80;

// The menu of a document of 30 topics under two section titles, before and after one Down.
std::pair<Cells, Cells> menu_screens() {
  test_support::TestFolder temp("pageman-bench");
  const fs::path folder = temp.root();
  std::string contents = "          THE MANUAL\r\n\r\nPart One\r\n\r\n", lookup, volume;
  for (int t = 1; t <= 30; ++t) {
    if (t == 16) contents += "\r\nPart Two\r\n\r\n";
    auto position = static_cast<uint32_t>(volume.size());
    lookup += std::string(4, '\0') + 'A' + static_cast<char>(0) + static_cast<char>(position & 0xFF) +
              static_cast<char>(position >> 8);
    contents += "  Topic number " + std::to_string(t) + " ........................................ " +
                std::to_string(t) + "\r\n";
    volume += "Topic number " + std::to_string(t) + "~\r\nIts text, long enough to keep the topics apart.\r\n";
  }
  std::ofstream(folder / "DOC.CON", std::ios::binary) << contents << '\x1A';
  std::ofstream(folder / "DOC.LUT", std::ios::binary) << lookup;
  std::ofstream(folder / "DOC.QTA", std::ios::binary) << volume << '\x1A';

  pc::headless::HeadlessPc pc;
  pc.map_drive('C', folder.string());
  Cells before(kRows * kCols * 2), after(before.size());
  auto snapshot = [&pc](Cells& into) {
    return [&pc, &into] { pc.machine().mem().copy_out(into.data(), {pc::kColourVideoSeg, 0}, into.size()); };
  };
  pc.action(snapshot(before));
  pc.key(pc::keys::kDown);
  pc.action(snapshot(after));
  pc.key(pc::keys::kEsc);
  pc.run(pageman::pageman_main, " DOC");
  return {before, after};
}

long file_size(FILE* f) {
  fflush(f);
  return ftell(f);
}

long ours(const char* term, const Cells& a, const Cells& b) {
  FILE* out = tmpfile();
  const pc::host::TerminalType type = pc::host::read_terminal_type(term);
  pc::host::TerminfoVariables variables;
  auto r = pc::host::ScreenRenderer::start(out, type, variables);
  if (!r) {
    std::fprintf(stderr, "unknown terminal type %s\n", term);
    std::exit(1);
  }
  r->draw({a.data(), kRows, kCols, false, {0, 0}, false, false});
  long at = file_size(out);
  r->draw({b.data(), kRows, kCols, false, {0, 0}, false, false});
  long sent = file_size(out) - at;
  r->end(0);
  r.reset();
  fclose(out);
  return sent;
}

// The reference: ncurses used directly, every cell put on stdscr, then one refresh.
void paint(const Cells& s, pc::host::Palette palette) {
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      std::size_t at = (static_cast<std::size_t>(row) * kCols + col) * 2;
      pc::host::CellLook l = pc::host::look_of(s[at + 1], false, palette);
      wchar_t w[2] = {l.blank ? L' ' : static_cast<wchar_t>(pc::kCp437[s[at]]), 0};
      cchar_t cc;
      setcchar(&cc, w, (l.bold ? A_BOLD : 0) | (l.blink ? A_BLINK : 0) | (l.reverse ? A_REVERSE : 0),
               static_cast<short>(l.pair), nullptr);
      mvadd_wch(row, col, &cc);
    }
}

long reference(const char* term, pc::host::Palette palette, const Cells& a, const Cells& b) {
  FILE* out = tmpfile();
  FILE* in = fopen("/dev/null", "r");
  SCREEN* s = newterm(term, out, in);
  set_term(s);
  raw();
  noecho();
  nonl();
  curs_set(0);
  start_color();
  for (int p = 1; p <= pc::host::pair_count(palette); ++p) {
    pc::host::PairColours pcs = pc::host::pair_colours(palette, p);
    init_pair(static_cast<short>(p), static_cast<short>(pcs.foreground), static_cast<short>(pcs.background));
  }
  paint(a, palette);
  refresh();
  long at = file_size(out);
  paint(b, palette);
  refresh();
  long sent = file_size(out) - at;
  endwin();
  delscreen(s);
  fclose(out);
  fclose(in);
  return sent;
}

}  // namespace

int main(int argc, char** argv) {
  setlocale(LC_CTYPE, "C.UTF-8");
  const char* term = argc > 1 ? argv[1] : "xterm-256color";
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  auto [before, after] = menu_screens();
  long changed = 0;
  for (std::size_t i = 0; i < before.size(); i += 2) changed += before[i] != after[i] || before[i + 1] != after[i + 1];

  long mine = ours(term, before, after);
  FILE* probe_out = tmpfile();
  const pc::host::TerminalType probe_type = pc::host::read_terminal_type(term);
  pc::host::TerminfoVariables probe_variables;
  pc::host::Palette palette = pc::host::ScreenRenderer::start(probe_out, probe_type, probe_variables)->palette();
  fclose(probe_out);
  long theirs = reference(term, palette, before, after);

  std::printf("TERM=%s, one menu move (%ld cells change)\n", term, changed);
  std::printf("%-34s %8s %8s\n", "", "viewer", "ncurses");
  std::printf("%-34s %8ld %8ld   %.3fx%s\n", "bytes sent", mine, theirs, theirs ? double(mine) / double(theirs) : 0.0,
              mine <= 200 ? "" : "   over the 200-byte goal");
  return 0;
}
