// What the configurator does before its menus: the title screen and the command line.
#pragma once

#include <string>
#include <vector>

namespace dkcfg {

struct Dkcfg;

// The title in the 40- or 80-column layout of the current mode.
void show_title(Dkcfg& d);

// The command tail split into words at blanks and tabs.
std::vector<std::string> command_words(Dkcfg& d);

// Takes the options and the one program file; every refusal prints its message and the command
// format and ends the program (codes 4, 16 and 17).
void process_command_line(Dkcfg& d, const std::vector<std::string>& words);

// The command format, 17 texts to standard output.
void print_usage(Dkcfg& d);

}  // namespace dkcfg
