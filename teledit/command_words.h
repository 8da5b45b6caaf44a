// The words of the running program's command tail, split at blanks and tabs as the start-up
// code of the editor and its companion tools splits them; lines of text to standard output and
// error, and counts in them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
}

namespace teledit {

std::vector<std::string> command_words(pc::Machine& m);

// The text and CR LF on standard output through DOS.
void put_line(pc::Machine& m, std::string_view text);
// The same on standard error: what the companion tools say when they refuse or fail.
void put_error(pc::Machine& m, std::string_view text);

// A count and what it counts, in the singular `one` for 1 ("1 entry", "3 entries").
std::string counted(std::size_t n, std::string_view one, std::string_view many);

}  // namespace teledit
