// What each key does in the form editor, on the session's cursor. Cursor keys move between field
// cells; editing keys change the field under the cursor and are refused off the fields (and, but
// for Ctrl-Home, on protected fields) with the protected-position message.
#pragma once

#include "screen/edit_session.h"

namespace screen {

// Cursor keys (field_moves.cpp).
void move_left(EditSession& e);
void move_right(EditSession& e);
void move_vertically(EditSession& e, int rows);  // -1 Up, +1 Down, wrapping over screen_rows
void move_home(EditSession& e);
void move_to_text_end(EditSession& e);            // End
void move_to_next_field(EditSession& e);          // Tab
void move_to_field_start(EditSession& e);         // Shift-Tab
void move_to_next_row(EditSession& e);            // Enter

// Editing keys (field_editing.cpp).
void delete_left(EditSession& e);        // Backspace
void delete_here(EditSession& e);        // Del
void clear_to_field_end(EditSession& e); // Ctrl-End
void clear_all_fields(EditSession& e);   // Ctrl-Home
// An ordinary key typed on a field: through validate_key, then inserted or typed over.
void enter_character(EditSession& e, int key);

}  // namespace screen
