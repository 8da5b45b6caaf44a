// The platform's debug log: off unless DESK_LOG names a file. The resident host and the
// terminal backend write one line per event there (connections, messages, printer targets,
// failed writes, refused requests), so that a user can see why something did not happen.
// Any thread may write; each line is one append.
#pragma once

#include <string>
#include <string_view>

namespace pc::debug_log {

// Opens the file DESK_LOG names (appending); does nothing when it is unset or empty. False
// with the reason in `error` when the file cannot be opened.
bool open_from_environment(std::string& error);
// Opens `path` for the log (empty: closes it).
bool open(const std::string& path, std::string& error);
bool enabled();
// The file descriptor of the log, or -1 (for a process whose own output should go there).
int descriptor();
// Writes to `fd`, the log another copy of this code in the same process opened (-1: none): a
// loaded module's copy shares the program's log. The copy never closes it.
void adopt(int fd);
// "2026-12-24 19:30:01.123 [pid] topic: text".
void write(std::string_view topic, std::string_view text);

}  // namespace pc::debug_log
