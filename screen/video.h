// Columns, cursor, cursor shapes, clearing and the border colour, through the video BIOS. Rows
// and columns count from 1.
#pragma once

#include "screen/screen.h"

namespace screen {

int screen_columns(Screen& s);
void set_cursor(Screen& s, int row, int column);
void get_cursor(Screen& s, int& row, int& column);
void hide_cursor(Screen& s);
// Stores both shapes and applies the one of the current mode.
void set_cursor_shapes(Screen& s, int mono_shape, int colour_shape);
void restore_cursor(Screen& s);
// Rows 1-25, columns 1-80 become blanks in attribute 07h.
void clear_screen(Screen& s);
// Border (background) colour; nothing in mode 7.
void set_border_colour(Screen& s, int colour);

}  // namespace screen
