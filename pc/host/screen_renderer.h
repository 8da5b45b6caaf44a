// The full screen on the terminal through ncursesw: cells that changed since the last draw are
// sent, attributes become colours (or monochrome looks), the cursor takes its position and shape.
// A terminal smaller than the screen shows what fits above a one-line notice.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/cell_style.h"
#include "pc/host/teletype_image.h"

struct screen;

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
  // Starts ncurses on `out` and `in` for a terminal of type `term_type`; null when the type is
  // not known. The caller keeps both streams open until the renderer ends.
  static std::unique_ptr<ScreenRenderer> start(FILE* out, FILE* in, const char* term_type);
  ~ScreenRenderer();
  ScreenRenderer(const ScreenRenderer&) = delete;
  ScreenRenderer& operator=(const ScreenRenderer&) = delete;

  void draw(const ScreenImage& image);
  // The terminal has a new size; the next draw shows everything again.
  void resize(int rows, int columns);
  // The terminal lost what it showed (the program was stopped and continued).
  void repaint();
  // Someone else set the terminal's modes: ncurses's own come back (it moves the cursor with
  // line feeds that must not return the carriage).
  void take_modes();
  void bell();
  Palette palette() const { return palette_; }

  // Ends full-screen output. True when the terminal went back to the text it showed before (it
  // has an alternate screen), so the final screen is gone from it; else the final screen stays,
  // and the cursor is left at the start of row `text_rows`.
  bool end(int text_rows);
  // Lets ncurses go without a word to the terminal, which belongs to another job now.
  void abandon();

 private:
  ScreenRenderer(screen* s, FILE* out);
  void place_cursor(const ScreenImage& image, int visible_rows, int visible_columns);
  void draw_notice(int rows, int columns);

  screen* screen_;
  FILE* out_;
  Palette palette_ = Palette::monochrome;
  void* pad_ = nullptr;     // WINDOW*: the 25 x 80 screen
  void* notice_ = nullptr;  // WINDOW*: the notice line, while the terminal is too small
  std::vector<uint8_t> shown_;  // cells as last drawn
  int shown_columns_ = 0;
  bool shown_mono_ = false;
  bool everything_ = true;  // the next draw sends every cell
  int cursor_state_ = -1;   // 0 hidden, 1 underline, 2 block; -1 not yet set
  std::string style_;       // a cursor style to send after the update
  bool shape_sent_ = false; // the terminal's cursor style was changed and must be reset
  CellPosition cursor_at_{-1, -1};
};

}  // namespace pc::host
