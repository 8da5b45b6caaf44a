// Printing the directory on the first printer, full size or as a mini directory in small print,
// with the prompts that ask the user to make the printer ready.
#pragma once

namespace teledit {

struct Editor;

// F1 (mini false) and F2 (mini true) on the main screen; the directory is not empty.
void print_directory(Editor& e, bool mini);

// Sends a NUL-terminated text; false when the user gave up at a printer prompt.
bool print_text(Editor& e, const char* text);
// 1 when the printer is ready, 0 when the user gave up with Esc.
bool printer_ready(Editor& e);
// Space 1, Esc 0.
bool ask_continue(Editor& e);

}  // namespace teledit
