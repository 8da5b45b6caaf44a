// Cursor movement and looks by their cost in bytes.
#include "pc/host/terminal/terminal_output.h"

#include "pc/host/host_text.h"

namespace pc::host {

void TerminalOutput::set_size(int lines, int columns) {
  lines_ = lines;
  columns_ = columns;
  // A resize can leave the cursor elsewhere, so the next move starts from an unknown position.
  forget();
}

void TerminalOutput::forget() {
  // With -1 no real cell matches `at`, so the next `move_to` sends something, and `movement`
  // offers no step relative to the old place.
  row_ = column_ = -1;
  look_known_ = false;
}

std::string TerminalOutput::movement(int row, int column) const {
  // Absolute addressing is the length to beat. On an ANSI terminal, going from column 10 to 12 in
  // row 4 takes 7 bytes by cup (ESC[5;13H), 5 by hpa (ESC[13G) and 4 by cuf (ESC[2C).
  std::string best = expand(type_.cup, variables_, row, column);
  auto consider = [&best](std::string s) {
    if (!s.empty() && s.size() < best.size()) best = std::move(s);
  };
  if (row == 0 && column == 0) consider(type_.home);
  // These keep the row or count from the present column, so they hold only when the cursor is
  // known to be in this row.
  if (row_ == row && column_ >= 0) {
    consider(expand(type_.hpa, variables_, column));
    if (column > column_) consider(expand(type_.cuf, variables_, column - column_));
    if (column < column_) consider(expand(type_.cub, variables_, column_ - column));
    if (column == 0) consider(type_.cr);
  }
  return best;
}

void TerminalOutput::move_to(int row, int column) {
  if (!at(row, column)) move_by(movement(row, column), row, column);
}

// Records the target without checking it: `movement` must lead there from the present cursor, or
// later relative moves go astray.
void TerminalOutput::move_by(const std::string& movement, int row, int column) {
  bytes_ += movement;
  row_ = row;
  column_ = column;
}

std::string TerminalOutput::colour(const std::string& ansi, const std::string& older, int c) const {
  // The older capabilities number the colours as the PC does, red and blue swapped.
  return !ansi.empty() ? expand(ansi, variables_, c) : expand(older, variables_, terminal_colour(c));
}

std::string TerminalOutput::look_change(LookKey to) const {
  CellLook from = look_known_ ? unpack(look_) : CellLook{};
  CellLook want = unpack(to);
  bool attribute_off = (from.bold && !want.bold) || (from.underline && !want.underline) ||
                       (from.reverse && !want.reverse) || (from.blink && !want.blink);
  bool colours_off = from.pair != 0 && want.pair == 0;
  std::string s;
  // Attributes go off only all together, and the terminal's own colours come back with them;
  // the terminal's sgr sets the new ones in the same sequence.
  if (!look_known_ || attribute_off || (colours_off && type_.op.empty())) {
    from = CellLook{};
    if (!type_.sgr.empty()) {
      s += expand(type_.sgr, variables_, 0, want.underline, want.reverse, want.blink, 0, want.bold, 0, 0, 0);
      // Marks what sgr has set, so that it is not sent twice. The pair stays 0, which makes the
      // colours go out again.
      from.bold = want.bold;
      from.underline = want.underline;
      from.reverse = want.reverse;
      from.blink = want.blink;
    } else {
      s += type_.sgr0;
    }
  } else if (colours_off) {
    s += type_.op;
    from.pair = 0;
  }
  if (want.bold && !from.bold) s += type_.bold;
  if (want.underline && !from.underline) s += type_.smul;
  if (want.reverse && !from.reverse) s += type_.rev;
  if (want.blink && !from.blink) s += type_.blink;
  if (want.pair != 0) {
    PairColours w = pair_colours(palette_, want.pair);
    // The -1 values differ from real colour numbers, so both halves are sent when no pair is set.
    PairColours f = from.pair != 0 ? pair_colours(palette_, from.pair) : PairColours{-1, -1};
    if (w.foreground != f.foreground) s += colour(type_.setaf, type_.setf, w.foreground);
    if (w.background != f.background) s += colour(type_.setab, type_.setb, w.background);
  }
  return s;
}

void TerminalOutput::set_look(LookKey look) {
  if (look_known_ && look == look_) return;
  bytes_ += look_change(look);
  look_ = look;
  look_known_ = true;
}

std::size_t TerminalOutput::text_cost(const TextCell* cells, int count) const {
  // The trial makes its bytes as `put` does but leaves this output's buffer, cursor and look
  // alone. The cost of getting to the first cell is not included.
  TerminalOutput trial(type_, palette_, variables_);
  trial.look_ = look_;
  trial.look_known_ = look_known_;
  for (int i = 0; i < count; ++i) {
    trial.set_look(cells[i].look);
    append_glyph(trial.bytes_, cells[i].ch);
  }
  return trial.bytes_.size();
}

void TerminalOutput::put(const TextCell& cell) {
  set_look(cell.look);
  append_glyph(bytes_, cell.ch);
  if (column_ < 0) return;
  // After the last column the cursor waits to wrap, or has wrapped: either way, not known.
  if (++column_ >= columns_) row_ = column_ = -1;
}

void TerminalOutput::clear(LookKey look) {
  // The look goes first because a terminal that erases in colour fills with the background set at
  // that moment.
  set_look(look);
  bytes_ += type_.clear;
  row_ = column_ = 0;
}

void TerminalOutput::erase_to_end(LookKey look) {
  set_look(look);
  bytes_ += type_.el;
}

std::string TerminalOutput::take() {
  // The cursor and look stay as they are, so the bytes taken must reach the terminal in order for
  // the next ones to fit.
  std::string out;
  out.swap(bytes_);
  return out;
}

}  // namespace pc::host
