// The sheets the virtual printer prints on (A4 or US Letter) and where its 8-inch line and its
// form lie on them.
#pragma once

#include <string>

#include "pc/host/printers/dot_matrix/interpreter.h"

namespace dot_matrix {

struct Paper {
  const char* name;  // "a4" or "letter", as DESK_PAPER names it
  double width_pt;
  double height_pt;
};

inline constexpr Paper kA4{"a4", 595.2756, 841.8898};
inline constexpr Paper kLetter{"letter", 612.0, 792.0};

// The sheet for a DESK_PAPER value: "a4" or "letter" (any case); null or empty: the paper size
// of the user's locale (LC_PAPER), Letter where it is Letter, else A4. False with a message in
// `error` for any other value.
bool paper_of_setting(const char* value, Paper& out, std::string& error);
// The paper size of the user's locale.
Paper paper_of_locale();

// The top of the form lies this far below the top edge of the sheet, and the form ends at least
// this far above its bottom edge, out of the reach of an office printer's unprintable margins.
inline constexpr double kFormMarginPt = 18.0;

// Where the printer's origin lies on the sheet: the 8-inch line centred across, the top of the
// form one margin below the top edge.
double left_of_line_pt(const Paper& p);
inline constexpr double top_of_form_pt() { return kFormMarginPt; }
// The form on this sheet: after power-on as many 1/6-inch lines as fit between the margins; at
// most what reaches down to the bottom margin.
Interpreter::Form form_of(const Paper& p);

}  // namespace dot_matrix
