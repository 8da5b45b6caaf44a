// ncursesw drawing. The screen lives in a pad, so a terminal smaller than 80 x 25 clips it
// cleanly and the bottom-right cell needs no special care.
#define NCURSES_WIDECHAR 1
#include "pc/host/screen_renderer.h"

#include <ncursesw/curses.h>

#include <algorithm>
#include <cstring>

#include "pc/machine/cp437.h"
#include "pc/host/cell_diff.h"

namespace pc::host {

namespace {

// Keeps a copy of the last cells drawn and sends the terminal the changed span of each row,
// translating characters and attributes on the way. start builds the renderer around one ncurses
// screen; draw compares, fills the pad, places the cursor and then updates the terminal. resize
// and repaint send no cells themselves: they set everything_, which makes the next draw a full
// one. After end or abandon screen_ is null and the ncurses windows are gone, so no drawing call
// may follow.
constexpr int kPadRows = 25, kPadColumns = 80;

WINDOW* win(void* w) { return static_cast<WINDOW*>(w); }

// A string capability of the terminal, null when it has none.
const char* string_cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  return (s && s != reinterpret_cast<char*>(-1) && *s) ? s : nullptr;
}

Palette palette_of_terminal() {
  if (!has_colors()) return Palette::monochrome;
  // Pair 0 is reserved for the terminal's own colours, so the count must exceed the pairs needed:
  // the 16-colour palette takes at least 129 and the 8-colour one 57, which a 64-pair terminal
  // meets.
  if (COLORS >= 16 && COLOR_PAIRS > pair_count(Palette::sixteen)) return Palette::sixteen;
  if (COLORS >= 8 && COLOR_PAIRS > pair_count(Palette::eight)) return Palette::eight;
  return Palette::monochrome;
}

cchar_t cell_char(uint8_t ch, uint8_t attribute, bool mono, Palette palette) {
  CellLook look = look_of(attribute, mono, palette);
  attr_t a = A_NORMAL;
  if (look.bold) a |= A_BOLD;
  if (look.underline) a |= A_UNDERLINE;
  if (look.reverse) a |= A_REVERSE;
  if (look.blink) a |= A_BLINK;
  // A blank look swaps the character for a space but keeps the pair, so the background still
  // shows. Attribute 0x1F in the eight-colour palette gives bold and pair 1 + 1 * 7 + 6 = 14.
  wchar_t w[2] = {look.blank ? L' ' : static_cast<wchar_t>(kCp437[ch]), 0};
  cchar_t c;
  setcchar(&c, w, a, static_cast<short>(look.pair), nullptr);
  return c;
}

}  // namespace

std::unique_ptr<ScreenRenderer> ScreenRenderer::start(FILE* out, FILE* in, const char* term_type) {
  if (!term_type || !*term_type) return nullptr;
  use_tioctl(TRUE);  // the terminal's own size wins over LINES and COLUMNS
  // newterm returns null for an unknown type, where initscr would end the process.
  SCREEN* s = newterm(term_type, out, in);
  if (!s) return nullptr;
  return std::unique_ptr<ScreenRenderer>(new ScreenRenderer(s, out));
}

ScreenRenderer::ScreenRenderer(screen* s, FILE* out) : screen_(s), out_(out) {
  set_term(s);
  raw();
  noecho();
  nonl();
  // start_color must run first: it sets COLORS and COLOR_PAIRS, which the palette choice reads.
  if (has_colors() && start_color() == OK) {
    palette_ = palette_of_terminal();
    for (int p = 1; p <= pair_count(palette_); ++p) {
      PairColours c = pair_colours(palette_, p);
      init_pair(static_cast<short>(p), static_cast<short>(c.foreground), static_cast<short>(c.background));
    }
  }
  pad_ = newpad(kPadRows, kPadColumns);
  leaveok(win(pad_), FALSE);
}

ScreenRenderer::~ScreenRenderer() {
  if (screen_) end(0);
}

void ScreenRenderer::draw(const ScreenImage& image) {
  set_term(screen_);
  int rows = std::min(image.rows, kPadRows), columns = std::min(image.columns, kPadColumns);
  std::size_t bytes = static_cast<std::size_t>(rows) * columns * 2;
  // A change of width or adapter makes the old copy useless for comparison. With 25 rows, 80
  // columns take 25 * 80 * 2 = 4000 bytes and 40 columns take 2000.
  if (columns != shown_columns_ || image.mono_adapter != shown_mono_ || shown_.size() != bytes) {
    werase(win(pad_));
    shown_.assign(bytes, 0);
    shown_columns_ = columns;
    shown_mono_ = image.mono_adapter;
    everything_ = true;
  }
  std::vector<RowDamage> damage;
  if (everything_) {
    for (int r = 0; r < rows; ++r) damage.push_back({r, 0, columns - 1});
  } else {
    damage = changed_cells(shown_.data(), image.cells, rows, columns);
  }
  std::vector<cchar_t> run(static_cast<std::size_t>(columns));
  for (const RowDamage& d : damage) {
    int n = d.last - d.first + 1;
    const uint8_t* cell = image.cells + (static_cast<std::size_t>(d.row) * columns + d.first) * 2;
    for (int i = 0; i < n; ++i) run[i] = cell_char(cell[2 * i], cell[2 * i + 1], image.mono_adapter, palette_);
    mvwadd_wchnstr(win(pad_), d.row, d.first, run.data(), n);
  }
  std::memcpy(shown_.data(), image.cells, bytes);

  bool small = LINES < rows || COLS < columns;
  int visible_rows = std::min(rows, small ? LINES - 1 : LINES);
  int visible_columns = std::min(columns, COLS);
  bool cursor_changed = image.cursor.row != cursor_at_.row || image.cursor.column != cursor_at_.column;
  // Saved because place_cursor changes cursor_state_; a cursor that changes only its shape or
  // visibility must still get past the early return below.
  int was_state = cursor_state_;
  place_cursor(image, visible_rows, visible_columns);
  if (damage.empty() && !everything_ && !cursor_changed && was_state == cursor_state_) return;

  if (everything_) {
    // stdscr goes in first to blank the area around the pad, then the notice. The pad comes last,
    // because the window refreshed last decides where the cursor lands.
    touchwin(stdscr);
    wnoutrefresh(stdscr);
    if (small) draw_notice(rows, columns);
  }
  if (visible_rows > 0 && visible_columns > 0)
    pnoutrefresh(win(pad_), 0, 0, 0, 0, visible_rows - 1, visible_columns - 1);
  doupdate();
  if (!style_.empty()) {
    fputs(style_.c_str(), out_);
    fflush(out_);
    style_.clear();
    shape_sent_ = true;
  }
  everything_ = false;
}

void ScreenRenderer::place_cursor(const ScreenImage& image, int visible_rows, int visible_columns) {
  bool inside = image.cursor.row >= 0 && image.cursor.row < visible_rows && image.cursor.column >= 0 &&
                image.cursor.column < visible_columns;
  int state = !(image.cursor_visible && inside) ? 0 : image.cursor_block ? 2 : 1;
  if (inside) wmove(win(pad_), image.cursor.row, image.cursor.column);
  cursor_at_ = image.cursor;
  if (state == cursor_state_) return;
  cursor_state_ = state;
  if (state == 0) {
    curs_set(0);
    return;
  }
  // DECSCUSR through the terminal's Ss capability: 1 blinking block, 3 blinking underline. It
  // goes out after the update that ncurses has flushed, never inside one of its sequences.
  if (const char* ss = string_cap("Ss")) {
    curs_set(1);
    style_ = tiparm(ss, state == 2 ? 1 : 3);
  } else {
    curs_set(state);
  }
}

void ScreenRenderer::draw_notice(int rows, int columns) {
  if (notice_) delwin(win(notice_));
  notice_ = newwin(1, COLS, LINES - 1, 0);
  if (!notice_) return;
  std::string text = "Terminal " + std::to_string(COLS) + "x" + std::to_string(LINES) + " is smaller than the " +
                     std::to_string(columns) + "x" + std::to_string(rows) + " screen: enlarge it";
  wbkgdset(win(notice_), A_REVERSE | ' ');
  werase(win(notice_));
  mvwaddnstr(win(notice_), 0, 0, text.c_str(), COLS);
  wnoutrefresh(win(notice_));
}

void ScreenRenderer::resize(int rows, int columns) {
  set_term(screen_);
  resize_term(rows, columns);
  // The notice was placed and sized for the old terminal; the next full draw makes a new one if it
  // is still needed.
  if (notice_) {
    delwin(win(notice_));
    notice_ = nullptr;
  }
  werase(stdscr);
  clearok(curscr, TRUE);
  everything_ = true;
}

void ScreenRenderer::repaint() {
  take_modes();
  clearok(curscr, TRUE);
  everything_ = true;
}

void ScreenRenderer::take_modes() {
  set_term(screen_);
  reset_prog_mode();
}

void ScreenRenderer::bell() {
  set_term(screen_);
  beep();
}

void ScreenRenderer::abandon() {
  if (!screen_) return;
  set_term(screen_);
  if (notice_) delwin(win(notice_));
  delwin(win(pad_));
  // There is no endwin here, since it would write to the terminal. The null screen_ then keeps the
  // destructor from calling end.
  delscreen(screen_);
  screen_ = nullptr;
}

bool ScreenRenderer::end(int text_rows) {
  if (!screen_) return false;
  set_term(screen_);
  bool alternate = string_cap("smcup") != nullptr;
  std::string park;
  if (!alternate) {
    // tiparm returns a buffer it reuses, so the sequence is copied now and sent after endwin,
    // which moves the cursor itself. On 25 lines, a text_rows of 25 is held to row 24.
    if (const char* cup = string_cap("cup")) park = tiparm(cup, std::min(text_rows, LINES - 1), 0);
  }
  if (shape_sent_) {
    if (const char* se = string_cap("Se")) fputs(se, out_);
    fflush(out_);
  }
  if (notice_) delwin(win(notice_));
  delwin(win(pad_));
  endwin();
  if (!park.empty()) fputs(park.c_str(), out_);
  fflush(out_);
  delscreen(screen_);
  screen_ = nullptr;
  return alternate;
}

}  // namespace pc::host
