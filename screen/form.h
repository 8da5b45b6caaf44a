// Forms: the item lists from which the programs build their full screens, drawn by draw_form and
// filled in by edit_form, the full-screen field editor that works on the screen itself.
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace screen {

// One item of a form; a form is its first item and the items are linked by `next`.
struct FormItem {
  const FormItem* next;  // null ends the list
  uint8_t kind;          // FormKind below
  uint16_t position;     // first cell, linear from 1: (row - 1) x 80 + column
  uint8_t attribute;     // given to the item's cells when drawn
  uint16_t length;       // cells covered; may run on into the next row
  const char* text;      // zero-terminated, drawn at `position`; null for none
  char* result;          // receives `length` characters and a zero when edit_form ends; null for none
};

// Kind bytes.
namespace kind {
inline constexpr uint8_t kLabel = 0x00;        // drawn, no cursor stop
// 01h-3Fh: input field, the value is the type code handed to validate_key
inline constexpr uint8_t kDisplayOnly = 0x40;  // drawn, and its cells hold no field
inline constexpr uint8_t kProtected = 0x40;    // bit of 41h-7Fh: Backspace, Del and Ctrl-End refuse
inline constexpr uint8_t kHeader = 0x80;       // not drawn: attribute and top-left of the cleared area
// Configurator's build: 90h-9Fh integer part of a number, A0h-AFh its fraction part (two cells
// to the right of the integer part, the decimal point between).
inline constexpr uint8_t kIntegerPart = 0x90;
inline constexpr uint8_t kFractionPart = 0xA0;
}  // namespace kind

// Clears the area the header gives (the whole screen in 07h without one), sets the border colour
// and draws every item. Leaves the cursor at row 1, column 1.
void draw_form(Screen& s, const FormItem* form);

// Edits the fields of a form already on the screen from the cursor's cell on; returns the key
// that ended editing (a key of exit_keys, Esc, Ctrl-C, or an extended key that does not edit).
// Every item with a result buffer then holds what its cells show.
int edit_form(Screen& s, const FormItem* form);

}  // namespace screen
