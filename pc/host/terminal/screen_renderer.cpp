// Full-screen drawing. The terminal's content is kept as cells (`shown_`); a draw sends, row by
// row, what differs from the screen wanted, choosing between moving the cursor over unchanged
// cells and writing them again, and erasing a row's blank end where that is shorter.
#include "pc/host/terminal/screen_renderer.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "pc/host/terminal/cell_diff.h"

namespace pc::host {

namespace {

constexpr int kMaxRows = 25, kMaxColumns = 80;

Palette palette_of(const TerminalType& t) {
  if (!t.has_colours()) return Palette::monochrome;
  if (t.colours >= 16 && t.pairs > pair_count(Palette::sixteen)) return Palette::sixteen;
  if (t.colours >= 8 && t.pairs > pair_count(Palette::eight)) return Palette::eight;
  return Palette::monochrome;
}

int environment_number(const char* name) {
  const char* v = std::getenv(name);
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 0;
}

struct Size {
  int lines, columns;
};

// The terminal's own size wins over LINES and COLUMNS, which win over the entry's.
Size terminal_size(FILE* out, const TerminalType& t) {
  winsize ws{};
  if (ioctl(fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
  int lines = environment_number("LINES"), columns = environment_number("COLUMNS");
  if (!lines) lines = t.entry_lines ? t.entry_lines : 24;
  if (!columns) columns = t.entry_columns ? t.entry_columns : 80;
  return {lines, columns};
}

}  // namespace

std::unique_ptr<ScreenRenderer> ScreenRenderer::start(FILE* out, const TerminalType& type,
                                                      TerminfoVariables& variables) {
  if (!type.known || !type.addressable()) return nullptr;
  return std::unique_ptr<ScreenRenderer>(new ScreenRenderer(out, type, variables));
}

ScreenRenderer::ScreenRenderer(FILE* out, const TerminalType& type, TerminfoVariables& variables)
    : type_(type), out_(out), palette_(palette_of(type_)), term_(type_, palette_, variables) {
  Size size = terminal_size(out_, type_);
  term_.set_size(size.lines, size.columns);
  term_.send(type_.smcup);
  // Where the bottom-right cell would scroll the screen, auto margins go off while it is ours;
  // a terminal that cannot turn them off never has that cell written.
  if (type_.auto_margins && !type_.wrap_glitch) {
    if (!type_.rmam.empty()) term_.send(type_.rmam);
    else wrap_scrolls_ = true;
  }
}

ScreenRenderer::~ScreenRenderer() {
  if (!ended_) end(0);
}

void ScreenRenderer::send() {
  std::string bytes = term_.take();
  if (bytes.empty()) return;
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}

bool ScreenRenderer::erasable(LookKey look) const {
  CellLook l = unpack(look);
  if (l.reverse || l.underline || type_.el.empty()) return false;
  // An erase in colour would also colour the terminal's columns right of the screen.
  return l.pair == 0 || (type_.back_colour_erase && shown_columns_ == term_.columns());
}

void ScreenRenderer::draw(const ScreenImage& image) {
  if (ended_) return;
  int rows = std::min(image.rows, kMaxRows), columns = std::min(image.columns, kMaxColumns);
  bool small = term_.lines() < rows || term_.columns() < columns;
  int visible_rows = std::max(0, std::min(rows, small ? term_.lines() - 1 : term_.lines()));
  int visible_columns = std::min(columns, term_.columns());
  std::size_t bytes = static_cast<std::size_t>(rows) * columns * 2;
  if (columns != drawn_columns_ || image.mono_adapter != drawn_mono_ || drawn_.size() != bytes ||
      visible_rows != shown_rows_ || visible_columns != shown_columns_)
    everything_ = true;

  if (everything_) {
    if (image.mono_adapter != drawn_mono_ || !looks_known_) learn_looks(image.mono_adapter);
    drawn_.assign(image.cells, image.cells + bytes);
    drawn_columns_ = columns;
    drawn_mono_ = image.mono_adapter;
    shown_rows_ = visible_rows;
    shown_columns_ = visible_columns;
    shown_.assign(static_cast<std::size_t>(visible_rows) * visible_columns, TextCell{});
  } else if (changed_cells(drawn_.data(), image.cells, rows, columns).empty()) {
    if (place_cursor(image)) send();
    return;
  } else {
    std::memcpy(drawn_.data(), image.cells, bytes);
  }

  want_.resize(shown_.size());
  int changes = 0;
  for (int r = 0; r < visible_rows; ++r)
    for (int c = 0; c < visible_columns; ++c) {
      std::size_t at = static_cast<std::size_t>(r) * visible_columns + c;
      const uint8_t* cell = image.cells + (static_cast<std::size_t>(r) * columns + c) * 2;
      const AttributeLook& look = looks_[cell[1]];
      want_[at] = {look.blank || cell[0] == 0 ? uint8_t{' '} : cell[0], look.look};
      changes += want_[at] == shown_[at] ? 0 : 1;
    }
  // A screen that leaves fewer cells to send once cleared is drawn on a cleared one.
  LookKey clear_look = look_to_clear_with();
  if (!type_.clear.empty() && !everything_) {
    int after_clear = 0;
    for (const TextCell& cell : want_) after_clear += cell == TextCell{' ', clear_look} ? 0 : 1;
    if (after_clear < changes) everything_ = true;
  }
  if (everything_) start_over(clear_look);
  for (int r = 0; r < visible_rows; ++r) draw_row(r, &want_[static_cast<std::size_t>(r) * visible_columns]);
  if (everything_ && small) draw_notice(rows, columns);
  everything_ = false;
  bool cursor_changed = place_cursor(image);
  if (!term_.empty() || cursor_changed) send();
}

// The look most blanks of the screen have where the terminal erases in colour and the screen
// fills the terminal; else the terminal's own colours.
LookKey ScreenRenderer::look_to_clear_with() const {
  LookKey look = 0;
  if (!type_.back_colour_erase || shown_rows_ != term_.lines() || shown_columns_ != term_.columns()) return look;
  // Counted by look (looks number from 0 to 4095); a screen has a handful of them.
  std::array<uint16_t, 1 << 12> blanks{};
  std::vector<LookKey> seen;
  for (const TextCell& cell : want_) {
    if (cell.ch == ' ' && blanks[cell.look]++ == 0) seen.push_back(cell.look);
  }
  uint16_t most = 0;
  for (LookKey l : seen) {
    if (blanks[l] > most && erasable(l)) {
      most = blanks[l];
      look = l;
    }
  }
  return look;
}

void ScreenRenderer::learn_looks(bool mono_adapter) {
  for (int a = 0; a < 256; ++a) {
    CellLook l = look_of(static_cast<uint8_t>(a), mono_adapter, palette_);
    looks_[a] = {pack(l), l.blank};
  }
  looks_known_ = true;
}

void ScreenRenderer::start_over(LookKey look) {
  if (type_.clear.empty()) {
    // Nothing is known of what the terminal shows: every cell is sent.
    std::fill(shown_.begin(), shown_.end(), TextCell{0, 0});
    return;
  }
  term_.clear(look);
  std::fill(shown_.begin(), shown_.end(), TextCell{' ', look});
}

void ScreenRenderer::draw_row(int row, const TextCell* want) {
  int n = shown_columns_;
  TextCell* have = &shown_[static_cast<std::size_t>(row) * n];
  int first = 0;
  while (first < n && want[first] == have[first]) ++first;
  if (first == n) return;
  int last = n - 1;
  while (want[last] == have[last]) --last;
  // The blank end of the row, in one look, is one erase when that sends less.
  int tail = n;
  LookKey tail_look = want[n - 1].look;
  if (want[n - 1].ch == ' ' && erasable(tail_look)) {
    while (tail > 0 && want[tail - 1] == want[n - 1]) --tail;
  }
  int tail_changes = 0;
  for (int c = std::max(first, tail); c <= last; ++c) tail_changes += want[c] == have[c] ? 0 : 1;
  if (tail < n && tail_changes > static_cast<int>(type_.el.size())) {
    if (first < tail) draw_cells(row, want, first, std::min(last, tail - 1));
    term_.move_to(row, tail);
    term_.erase_to_end(tail_look);
    std::copy(want + tail, want + n, have + tail);
    return;
  }
  draw_cells(row, want, first, last);
}

void ScreenRenderer::draw_cells(int row, const TextCell* want, int first, int last) {
  TextCell* have = &shown_[static_cast<std::size_t>(row) * shown_columns_];
  for (int c = first; c <= last; ++c) {
    if (want[c] == have[c]) continue;
    // Unchanged cells between the cursor and this one are written again when that is shorter
    // than moving over them (each takes a byte at least).
    int at = term_.row() == row ? term_.column() : -1;
    if (at >= 0 && at < c) {
      std::string move = term_.movement(row, c);
      if (c - at <= static_cast<int>(move.size()) && term_.text_cost(want + at, c - at) <= move.size()) {
        for (int k = at; k < c; ++k) put(row, k, want[k]);
      } else {
        term_.move_by(move, row, c);
      }
    }
    term_.move_to(row, c);
    put(row, c, want[c]);
    have[c] = want[c];
  }
}

void ScreenRenderer::put(int row, int column, const TextCell& cell) {
  if (wrap_scrolls_ && row == term_.lines() - 1 && column == term_.columns() - 1) return;
  term_.put(cell);
}

void ScreenRenderer::draw_notice(int rows, int columns) {
  int width = term_.columns();
  std::string text = "Terminal " + std::to_string(width) + "x" + std::to_string(term_.lines()) +
                     " is smaller than the " + std::to_string(columns) + "x" + std::to_string(rows) +
                     " screen: enlarge it";
  text.resize(static_cast<std::size_t>(width), ' ');
  // Light grey on black, reversed: the terminal's notice as a PC would show it.
  CellLook reverse = look_of(0x07, false, palette_);
  reverse.reverse = true;
  int row = term_.lines() - 1;
  notice_shown_ = true;
  term_.move_to(row, 0);
  for (int c = 0; c < width; ++c) put(row, c, {static_cast<uint8_t>(text[c]), pack(reverse)});
}

// True when the cursor's place or shape changed.
bool ScreenRenderer::place_cursor(const ScreenImage& image) {
  bool inside = image.cursor.row >= 0 && image.cursor.row < shown_rows_ && image.cursor.column >= 0 &&
                image.cursor.column < shown_columns_;
  int state = !(image.cursor_visible && inside) ? 0 : image.cursor_block ? 2 : 1;
  bool moved = image.cursor.row != cursor_at_.row || image.cursor.column != cursor_at_.column;
  cursor_at_ = image.cursor;
  if (inside) term_.move_to(image.cursor.row, image.cursor.column);
  if (state == cursor_state_) return moved;
  int was = cursor_state_;
  cursor_state_ = state;
  if (state == 0) {
    term_.send(type_.civis);
  } else if (!type_.ss.empty()) {
    // DECSCUSR through the terminal's Ss capability: 1 blinking block, 3 blinking underline.
    if (was != 1 && was != 2) term_.send(type_.cnorm);
    term_.send(type_.ss, state == 2 ? 1 : 3);
    shape_sent_ = true;
  } else {
    term_.send(state == 2 && !type_.cvvis.empty() ? type_.cvvis : type_.cnorm);
  }
  return true;
}

void ScreenRenderer::resize(int rows, int columns) {
  term_.set_size(rows, columns);
  notice_shown_ = false;
  everything_ = true;
}

void ScreenRenderer::repaint() {
  term_.forget();
  everything_ = true;
  cursor_state_ = -1;
}

void ScreenRenderer::bell() {
  if (ended_) return;
  term_.send(!type_.bel.empty() ? type_.bel : type_.flash);
  send();
}

bool ScreenRenderer::end(int text_rows) {
  if (ended_) return false;
  ended_ = true;
  bool alternate = !type_.smcup.empty();
  if (shape_sent_) term_.send(type_.se);
  term_.set_look(0);
  if (cursor_state_ != 1) term_.send(type_.cnorm);
  if (type_.auto_margins && !type_.wrap_glitch && !wrap_scrolls_) term_.send(type_.smam);
  if (alternate) {
    term_.send(type_.rmcup);
  } else {
    // The final screen stays; the notice below it goes.
    if (notice_shown_) {
      term_.move_to(term_.lines() - 1, 0);
      term_.erase_to_end(0);
    }
    term_.move_to(std::min(text_rows, term_.lines() - 1), 0);
  }
  send();
  return alternate;
}

}  // namespace pc::host
