// What the terminal type (TERM) says about the terminal: its terminfo entry, read once before
// anything is drawn, kept as the strings, flags and numbers the screen renderer draws with.
#pragma once

#include <string>

namespace pc::host {

struct TerminalType {
  bool known = false;  // terminfo has an entry for the type
  // Capabilities by their terminfo names; empty when the terminal lacks one. Those marked with
  // parameters are expanded with `expand` (terminfo_parameters.h).
  std::string cup;                     // cursor to row, column (parameters)
  std::string hpa, cuf, cub;           // cursor to a column; right, left by n (parameters)
  std::string home, cr;                // cursor to the top left; to the start of the row
  std::string clear, el;               // clear the screen; erase to the end of the row
  std::string sgr;                     // every attribute at once (nine parameters)
  std::string sgr0, bold, smul, rev, blink;
  std::string setaf, setab;            // ANSI colour numbers (parameters)
  std::string setf, setb;              // the older colour numbers, red and blue swapped (parameters)
  std::string op;                      // the terminal's own colours back
  std::string civis, cnorm, cvvis;     // cursor hidden, normal, very visible
  std::string ss, se;                  // cursor style (parameter), style back to the user's
  std::string smcup, rmcup;            // the alternate screen, and back
  std::string smam, rmam;              // auto margins on, off
  std::string bel, flash;
  bool auto_margins = false;           // am: writing the last column moves to the next row
  bool wrap_glitch = false;            // xenl: ...only with the next character written
  bool back_colour_erase = false;      // bce: erasing fills with the current background
  int colours = 0, pairs = 0;          // 0 for none
  int entry_lines = 0, entry_columns = 0;  // LINES and COLUMNS, else the entry's size, else 24 x 80

  // It can move the cursor to a cell: a full screen can be drawn.
  bool addressable() const { return !cup.empty(); }
  bool has_colours() const {
    return colours > 0 && pairs > 0 && ((!setaf.empty() && !setab.empty()) || (!setf.empty() && !setb.empty()));
  }
};

// The entry of `term_type`; not `known` when terminfo has none (or the name is empty), or when it
// is a generic type or a hard-copy terminal.
TerminalType read_terminal_type(const char* term_type);

// A capability without its delays: "$<5>" and the like ask for time a real terminal of old
// needed after the sequence, which no terminal of ours does, and are never sent.
std::string without_padding(const char* s);

}  // namespace pc::host
