// The main screen with its key dispatch, the quit dialog and the end screen.
#pragma once

namespace teledit {

struct Editor;

// Runs until Esc with nothing to ask, or "q" or "s" in the quit dialog; then the end screen.
void main_screen_loop(Editor& e);
// True when the program is to end (after "q" or "s"); false for "r".
bool quit_dialog(Editor& e);
void end_screen(Editor& e);

}  // namespace teledit
