// The editor's one fatal-error report: a line on standard error, then exit status 255.
#pragma once

namespace teledit {

struct Editor;

[[noreturn]] void fatal_error(Editor& e, const char* message);

}  // namespace teledit
