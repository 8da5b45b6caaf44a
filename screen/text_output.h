// Direct text output and read-back: characters and attributes written into (and read from)
// display memory, rows and columns from 1, linear past the end of a row.
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace screen {

// Blanks in `attribute` over rows top..bottom, columns left..right (right cut to the columns).
void fill_window(Screen& s, int top, int left, int bottom, int right, int attribute);
// The characters of a zero-terminated text, the cells keeping their attributes.
void put_text(Screen& s, int row, int column, const char* text);
// `count` characters, zero bytes included, the cells keeping their attributes.
void put_chars(Screen& s, int row, int column, const char* chars, int count);
void put_text_attr(Screen& s, int row, int column, int attribute, const char* text);
void put_char(Screen& s, int row, int column, int ch);
void set_attributes(Screen& s, int row, int column, int attribute, int count);
// The characters of `count` cells and a zero byte (the destination holds count + 1 bytes).
void get_text(Screen& s, int row, int column, char* destination, int count);
// `byte_count` raw bytes (character, attribute, ...) and a zero byte.
void save_cells(Screen& s, int row, int column, uint8_t* destination, int byte_count);
void restore_cells(Screen& s, int row, int column, const uint8_t* source, int byte_count);

}  // namespace screen
