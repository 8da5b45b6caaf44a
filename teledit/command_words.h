// The words of the running program's command tail, split at blanks and tabs as the start-up
// code of the editor and its companion tools splits them; and a line of text to standard output.
#pragma once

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

}  // namespace teledit
