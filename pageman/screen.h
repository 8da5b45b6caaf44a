// The viewer's screen layer: cells written straight into display memory (without snow on the
// colour adapter), the cleared screen, the painted window, texts placed with the BIOS teletype,
// and the window geometry of the current video mode and build.
#pragma once

#include <cstdint>

#include "pageman/viewer.h"

namespace pageman {

struct Position {
  uint8_t row;
  uint8_t column;
};

// Columns of the window in the current video mode (the 40-column modes have their own).
struct Geometry {
  int columns;             // of the screen
  int last_column;         // a line end blanks up to here; nothing is drawn beyond it
  int bar_column;          // the page-break bar stops here
  int menu_marker_column;  // the menu's '>'; entries start one column further right
  Position text_key_line;
  Position window_key_line;  // key line of the menu and the help panels
  Position end_notice;       // "End of text reached"
  Position eraser;           // the 21 blanks that take the notice away
};

bool forty_columns(const Viewer& v);  // video modes 0 and 1
Geometry geometry(const Viewer& v);

uint8_t normal_attribute(const Viewer& v);
uint8_t selected_attribute(const Viewer& v);

// One cell of display page 0; in video modes 2 and 3 the write waits for a horizontal retrace.
void put_cell(Viewer& v, int row, int column, uint8_t ch, uint8_t attribute);
// The character of a cell, read with the same wait.
uint8_t read_cell_char(Viewer& v, int row, int column);

// The whole screen blank in attribute 0Fh; the cursor stays where it is.
void blank_screen(Viewer& v);
// `blank_screen`, then rows 0-22 in the window colour (07h from row 21 on in menu mode).
void paint_window(Viewer& v);
// Writes a "$"-terminated text with the BIOS teletype from `at` (`at40` in the 40-column modes);
// the cells keep their attributes, and a bell character sounds the beep.
void show_at(Viewer& v, const char* text, Position at, Position at40);

}  // namespace pageman
