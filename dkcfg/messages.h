// How the configurator reports: the status line on row 25, beeps that obey its own block's sound
// switch, the full-screen reports of disk and device errors, and the end after a failure.
#pragma once

#include <string_view>

namespace dkcfg {

struct Dkcfg;

// Row 25, columns 1-54: saved, then blanked in the attribute, then the text.
void show_status(Dkcfg& d, int attribute, const char* text);
// Row 25, columns 1-54 as the last show_status found them.
void clear_status(Dkcfg& d);

void beep(Dkcfg& d);
void beep_tone(Dkcfg& d, int frequency, int duration);

// Message codes of the error report.
namespace report {
inline constexpr int kDiskFull = 2;
inline constexpr int kNotReady = 3;
inline constexpr int kWriteProtected = 4;
inline constexpr int kBadDiskette = 5;
inline constexpr int kReadError = 9;
inline constexpr int kWriteError = 10;
}  // namespace report

// The full-screen report of a message code about a file; waits for a key and puts the screen
// back as it was.
void show_error_screen(Dkcfg& d, int code, const char* name);

// Blanks row 25 in the attribute saved at start-up, border 0, cursor on row 24, and ends the
// program with the code.
[[noreturn]] void fail_exit(Dkcfg& d, int code);

// Text for standard output (handle 1) or error (2), each "\n" ending a DOS line as the C run
// time writes it.
void print_text(Dkcfg& d, int handle, std::string_view text);

}  // namespace dkcfg
