// fatal_error: "ABORT:- " and the message on the standard error stream; open files are closed
// by DOS as the program ends.
#include "teledit/fatal_error.h"

#include <cstring>

#include "pc/calls/dos_calls.h"
#include "teledit/editor.h"
#include "teledit/texts.h"

namespace teledit {

namespace {
constexpr uint16_t kStandardError = 2;
constexpr uint8_t kFatalExit = 255;

void write_error(Editor& e, const char* text) {
  pc::dos_write(e.m, kStandardError, text, static_cast<uint16_t>(std::strlen(text)));
}
}  // namespace

void fatal_error(Editor& e, const char* message) {
  write_error(e, "\r\n");
  write_error(e, texts::kAbort);
  write_error(e, message);
  write_error(e, "\r\n");
  pc::dos_exit(e.m, kFatalExit);
}

}  // namespace teledit
