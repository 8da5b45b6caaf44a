// The 80-column listing line of a record, and see_directory, the list of all records that
// scrolls one line at a time.
#pragma once

namespace teledit {

struct Editor;

inline constexpr int kLineWidth = 80;

// Unpacks the current entry into the edit buffers and writes its listing line (80 characters
// and a NUL) into `out`.
void format_line(Editor& e, char* out);

// F3 on the main screen, with a directory that is not empty.
void see_directory(Editor& e);

}  // namespace teledit
