// The full screen on the terminal, drawn through the terminal's terminfo entry: cells that
// changed since the last draw are sent, attributes become colours (or monochrome looks), the
// cursor takes its position and shape. A terminal smaller than the screen shows what fits above
// a one-line notice.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/terminal/cell_style.h"
#include "pc/host/terminal/teletype_image.h"
#include "pc/host/terminal/terminal_output.h"
#include "pc/host/terminal/terminal_type.h"

namespace pc::host {

struct ScreenImage {
  const uint8_t* cells;  // rows x columns cells: character, attribute
  int rows, columns;
  bool mono_adapter;     // video mode 7
  CellPosition cursor;
  bool cursor_visible;
  bool cursor_block;     // a block rather than an underline
};

class ScreenRenderer {
 public:
  // Starts full-screen output on `out` (the alternate screen, where the terminal has one); null
  // when the terminal cannot move its cursor. The caller keeps `out` open and `type` as it is
  // until the renderer ends, and `variables` (the terminal's static variables) for as long as
  // it draws on that terminal.
  static std::unique_ptr<ScreenRenderer> start(FILE* out, const TerminalType& type, TerminfoVariables& variables);
  ~ScreenRenderer();
  ScreenRenderer(const ScreenRenderer&) = delete;
  ScreenRenderer& operator=(const ScreenRenderer&) = delete;

  void draw(const ScreenImage& image);
  // The terminal has a new size; the next draw shows everything again.
  void resize(int rows, int columns);
  // The terminal lost what it showed (the program was stopped and continued).
  void repaint();
  void bell();
  Palette palette() const { return palette_; }

  // Ends full-screen output. True when the terminal went back to the text it showed before (it
  // has an alternate screen), so the final screen is gone from it; else the final screen stays,
  // and the cursor is left at the start of row `text_rows`.
  bool end(int text_rows);
  // Lets the terminal go without a word to it, which belongs to another job now.
  void abandon() { ended_ = true; }

 private:
  ScreenRenderer(FILE* out, const TerminalType& type, TerminfoVariables& variables);
  LookKey look_to_clear_with() const;
  void learn_looks(bool mono_adapter);
  void start_over(LookKey look);
  void draw_row(int row, const TextCell* want);
  void draw_cells(int row, const TextCell* want, int first, int last);
  void put(int row, int column, const TextCell& cell);
  void draw_notice(int rows, int columns);
  bool place_cursor(const ScreenImage& image);
  bool erasable(LookKey look) const;
  void send();

  const TerminalType& type_;
  FILE* out_;
  Palette palette_ = Palette::monochrome;
  TerminalOutput term_;
  bool wrap_scrolls_ = false;  // writing the bottom-right cell would scroll the screen
  bool ended_ = false;

  // The look of each attribute, for the adapter last drawn.
  struct AttributeLook {
    LookKey look;
    bool blank;  // the character cannot be seen: a blank is shown
  };
  std::array<AttributeLook, 256> looks_{};
  bool looks_known_ = false;

  // The visible part of the screen (all of it on a terminal big enough) as the terminal shows it.
  std::vector<TextCell> shown_, want_;
  int shown_rows_ = 0, shown_columns_ = 0;
  std::vector<uint8_t> drawn_;  // the screen's cells as last drawn, to find what changed
  int drawn_columns_ = 0;
  bool drawn_mono_ = false;
  bool everything_ = true;  // the next draw starts from a cleared screen
  bool notice_shown_ = false;

  int cursor_state_ = -1;   // 0 hidden, 1 underline, 2 block; -1 not yet set
  bool shape_sent_ = false; // the terminal's cursor style was changed and must be reset
  CellPosition cursor_at_{-1, -1};
};

}  // namespace pc::host
