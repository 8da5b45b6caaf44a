// The message line on row 25: a message over columns 1-65 with the row saved beneath it, and the
// row put back when the message goes.
#pragma once

#include "screen/screen.h"

namespace screen {

// Buzzes, saves row 25, blanks columns 1-65 in message_attribute and writes the text.
void show_message_line(Screen& s, const char* text);
// Nothing for a null text (returns 0); else shows it, sets message_pending and returns 1.
int show_message(Screen& s, const char* text);
// Row 25 as it was before the message.
void clear_message(Screen& s);

}  // namespace screen
