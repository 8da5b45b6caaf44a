// Paper sizes: the DESK_PAPER setting, the locale's LC_PAPER, and the form on each sheet.
#include "pc/host/printers/dot_matrix/paper.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdint>
#include <strings.h>

namespace dot_matrix {

namespace {

// Chooses a sheet from the setting, or from the locale when the setting is empty, and derives from
// its size the line's left edge in points and the form's length in printer units.
constexpr double kPtPerInch = 72.0;

}  // namespace

Paper paper_of_locale() {
  Paper paper = kA4;
  locale_t user = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return paper;
  // glibc gives the sheet's size in millimetres.
  auto width = static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, user)));
  // Both calls return the number itself in place of a pointer, so the result is cast and never
  // dereferenced.
  auto height = static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, user)));
  if (width == 216 && height == 279) paper = kLetter;
  freelocale(user);
  return paper;
}

bool paper_of_setting(const char* value, Paper& out, std::string& error) {
  if (!value || !*value) {
    out = paper_of_locale();
    return true;
  }
  for (const Paper& p : {kA4, kLetter}) {
    if (strcasecmp(value, p.name) == 0) {
      out = p;
      return true;
    }
  }
  error = std::string("DESK_PAPER is \"") + value + "\"; it must be a4 or letter";
  return false;
}

double left_of_line_pt(const Paper& p) { return (p.width_pt - kLineWidth * kPtPerInch / kUnitsPerInchAcross) / 2; }

Interpreter::Form form_of(const Paper& p) {
  constexpr double kUnitsPerPt = kUnitsPerInchDown / kPtPerInch;
  constexpr int kSixth = kUnitsPerInchDown / 6;
  // Rounded down so that the form stays above the bottom margin: A4 has 805.89 pt between the
  // margins, so 2417 units, of which 67 whole lines take 2412; on Letter both come to 2268.
  int room = static_cast<int>(std::floor((p.height_pt - 2 * kFormMarginPt) * kUnitsPerPt));
  return Interpreter::Form{room / kSixth * kSixth, room};
}

}  // namespace dot_matrix
