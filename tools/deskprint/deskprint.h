// deskprint: renders a printer stream saved by the suite (LPT1.PRN) to PDF as the virtual
// dot-matrix printer prints it.
#pragma once

#include <ostream>

namespace deskprint {

// The command; `paper_setting` is DESK_PAPER's value (null when unset). Messages go to `err`,
// the usage and version texts to `out`. Exit status: 0 done, 1 failed, 2 wrong command line.
int deskprint_main(int argc, char** argv, const char* paper_setting, std::ostream& out, std::ostream& err);

}  // namespace deskprint
