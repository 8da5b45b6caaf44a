// Bytes sent to the terminal by the console's renderer for a form-like screen (the first draw, a
// one-character change, a redraw of every cell), beside a minimal ncurses program (the reference) making the same
// changes; both write through newterm() to a file with the same TERM. Prints each figure and the
// ratio (goal: at most 1.1).
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine/cp437.h"
#include "pc/host/terminal/cell_style.h"
#include "pc/host/terminal/screen_renderer.h"

namespace {

using pc::host::CellLook;
using pc::host::Palette;

constexpr int kRows = 25, kCols = 80;
using Cells = std::vector<uint8_t>;

void put(Cells& s, int row, int col, const std::string& text, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t at = (static_cast<std::size_t>(row) * kCols + col + i) * 2;
    s[at] = static_cast<uint8_t>(text[i]);
    s[at + 1] = attr;
  }
}

// A data-entry form: a framed window of labels and fields on a blue screen, a message row.
Cells form(uint8_t background, uint8_t field) {
  Cells s(kRows * kCols * 2);
  for (int r = 0; r < kRows; ++r) put(s, r, 0, std::string(kCols, ' '), background);
  put(s, 1, 2, "\xC9" + std::string(74, '\xCD') + "\xBB", 0x1F);
  for (int r = 2; r < 21; ++r) {
    put(s, r, 2, "\xBA", 0x1F);
    put(s, r, 77, "\xBA", 0x1F);
  }
  put(s, 21, 2, "\xC8" + std::string(74, '\xCD') + "\xBC", 0x1F);
  const char* labels[] = {"Last name", "Initials", "Number", "Extension", "Comment", "Company", "Street", "Town"};
  for (int i = 0; i < 8; ++i) {
    put(s, 3 + 2 * i, 5, labels[i], 0x1E);
    put(s, 3 + 2 * i, 20, std::string(30, ' '), field);
    put(s, 3 + 2 * i, 20, "Field value " + std::to_string(i), field);
  }
  put(s, 24, 0, " F1 Help   F10 Save   Esc Quit" + std::string(50, ' '), 0x70);
  return s;
}

long file_size(FILE* f) {
  fflush(f);
  return ftell(f);
}

struct Figures {
  long first, one_char, redraw;
};

pc::host::ScreenImage image_of(const Cells& s) { return {s.data(), kRows, kCols, false, {3, 20}, true, false}; }

Figures ours(const char* term, const Cells& a, const Cells& b, const Cells& c) {
  FILE* out = tmpfile();
  const pc::host::TerminalType type = pc::host::read_terminal_type(term);
  pc::host::TerminfoVariables variables;
  auto r = pc::host::ScreenRenderer::start(out, type, variables);
  if (!r) {
    std::fprintf(stderr, "unknown terminal type %s\n", term);
    std::exit(1);
  }
  Figures f{};
  long at = file_size(out);
  r->draw(image_of(a));
  f.first = file_size(out) - at;
  at = file_size(out);
  r->draw(image_of(b));
  f.one_char = file_size(out) - at;
  at = file_size(out);
  r->draw(image_of(c));
  f.redraw = file_size(out) - at;
  r->end(0);
  r.reset();
  fclose(out);
  return f;
}

// The reference: ncurses as a program would use it directly, one cell at a time on stdscr.
void paint(const Cells& s, Palette palette) {
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      std::size_t at = (static_cast<std::size_t>(row) * kCols + col) * 2;
      CellLook l = pc::host::look_of(s[at + 1], false, palette);
      wchar_t w[2] = {l.blank ? L' ' : static_cast<wchar_t>(pc::kCp437[s[at]]), 0};
      cchar_t cc;
      setcchar(&cc, w, (l.bold ? A_BOLD : 0) | (l.blink ? A_BLINK : 0) | (l.reverse ? A_REVERSE : 0),
               static_cast<short>(l.pair), nullptr);
      mvadd_wch(row, col, &cc);
    }
  move(3, 20);
}

Figures reference(const char* term, Palette palette, const Cells& a, const Cells& b, const Cells& c) {
  FILE* out = tmpfile();
  FILE* in = fopen("/dev/null", "r");
  SCREEN* s = newterm(term, out, in);
  set_term(s);
  raw();
  noecho();
  nonl();
  start_color();
  for (int p = 1; p <= pc::host::pair_count(palette); ++p) {
    pc::host::PairColours pcs = pc::host::pair_colours(palette, p);
    init_pair(static_cast<short>(p), static_cast<short>(pcs.foreground), static_cast<short>(pcs.background));
  }
  Figures f{};
  long at = file_size(out);
  paint(a, palette);
  refresh();
  f.first = file_size(out) - at;
  at = file_size(out);
  paint(b, palette);
  refresh();
  f.one_char = file_size(out) - at;
  at = file_size(out);
  paint(c, palette);
  refresh();
  f.redraw = file_size(out) - at;
  endwin();
  delscreen(s);
  fclose(out);
  fclose(in);
  return f;
}

void line(const char* what, long mine, long theirs) {
  std::printf("%-34s %8ld %8ld   %.3fx\n", what, mine, theirs, theirs ? double(mine) / double(theirs) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  setlocale(LC_CTYPE, "C.UTF-8");
  const char* term = argc > 1 ? argv[1] : "xterm-256color";
  // Both screens are 80 x 25, whatever the terminal description says.
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  Cells a = form(0x17, 0x70);
  Cells b = a;
  put(b, 5, 20, "X", 0x70);  // one character typed into a field
  Cells c = form(0x30, 0x1F);  // another screen: every cell changes colour

  Figures mine = ours(term, a, b, c);
  // The reference uses the same palette as ours found on this terminal type.
  FILE* probe_out = tmpfile();
  const pc::host::TerminalType probe_type = pc::host::read_terminal_type(term);
  pc::host::TerminfoVariables probe_variables;
  Palette palette = pc::host::ScreenRenderer::start(probe_out, probe_type, probe_variables)->palette();
  fclose(probe_out);
  Figures ref = reference(term, palette, a, b, c);

  std::printf("TERM=%s, bytes sent (console vs plain ncurses)\n", term);
  line("first draw of a form", mine.first, ref.first);
  line("one character typed into a field", mine.one_char, ref.one_char);
  line("full-screen redraw", mine.redraw, ref.redraw);
  return 0;
}
