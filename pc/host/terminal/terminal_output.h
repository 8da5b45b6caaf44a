// Bytes for a terminal, made from its terminfo entry: where the cursor goes, how the characters
// after it look, the characters. It remembers where the cursor is and which look is set, so that
// it sends only what changes, by the shortest way the terminal offers.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "pc/host/terminal/cell_style.h"
#include "pc/host/terminal/terminal_type.h"
#include "pc/host/terminal/terminfo_parameters.h"

namespace pc::host {

// A cell as the terminal shows it: a code page 437 character (a blank as 20h) and its look.
struct TextCell {
  constexpr TextCell() = default;
  constexpr TextCell(uint8_t c, LookKey l) : ch(c), look(l) {}
  uint8_t ch = ' ';
  uint8_t unused = 0;  // so that a cell compares as one word
  LookKey look = 0;
  friend bool operator==(const TextCell& a, const TextCell& b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
  }
};

class TerminalOutput {
 public:
  // `variables` are the terminal's static variables, kept by the caller from one output to the next.
  TerminalOutput(const TerminalType& type, Palette palette, TerminfoVariables& variables)
      : type_(type), palette_(palette), variables_(variables) {}

  void set_size(int lines, int columns);
  int lines() const { return lines_; }
  int columns() const { return columns_; }
  // The terminal's cursor and look are not known (it was redrawn by someone else).
  void forget();

  bool at(int row, int column) const { return row_ == row && column_ == column; }
  int row() const { return row_; }
  int column() const { return column_; }  // -1 when not known
  void move_to(int row, int column);
  // The shortest way from the cursor to a cell, and taking it.
  std::string movement(int row, int column) const;
  void move_by(const std::string& movement, int row, int column);

  void set_look(LookKey look);
  // Bytes that writing `count` characters would take from the look set now, looks included.
  std::size_t text_cost(const TextCell* cells, int count) const;
  // A cell at the cursor, which moves one column on.
  void put(const TextCell& cell);
  // Clears the screen in `look` (its background, where the terminal erases in colour).
  void clear(LookKey look);
  // Erases from the cursor to the end of its row in `look`; the cursor stays.
  void erase_to_end(LookKey look);
  // A capability as it stands; the cursor and the look are as they were.
  void send(const std::string& capability) { bytes_ += capability; }
  // A capability with its one parameter filled in; the cursor and the look are as they were.
  void send(const std::string& capability, int p1) { bytes_ += expand(capability, variables_, p1); }

  bool empty() const { return bytes_.empty(); }
  // What was made since the last take.
  std::string take();

 private:
  std::string look_change(LookKey to) const;
  std::string colour(const std::string& ansi, const std::string& older, int terminal_colour) const;

  const TerminalType& type_;
  Palette palette_;
  TerminfoVariables& variables_;
  int lines_ = 0, columns_ = 0;
  int row_ = -1, column_ = -1;  // the cursor; -1 when not known
  LookKey look_ = 0;
  bool look_known_ = false;
  std::string bytes_;
};

}  // namespace pc::host
