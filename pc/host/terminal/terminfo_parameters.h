// Terminfo's parameterized strings with their parameters filled in: the stack language of
// terminfo(5) (%p1, %d, %?...%t...%e...%;, %P and %g, arithmetic), with the same bytes as the
// terminal library makes, also where a string pops more than it pushed.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pc::host {

// The static variables (%PA to %PZ): kept from one expansion to the next, as the terminal
// library keeps them. Some entries pass a value between two of their capabilities through
// them (a colour that setf keeps for the next sgr). The dynamic ones (a to z) start at 0 in
// every expansion.
struct TerminfoVariables {
  std::array<int, 26> statics{};
};

// `capability` with the parameters `params` (p1 to p9). The numbers are printed without printf,
// and nothing is allocated beyond the result.
//
// Where the library's behaviour is undefined, this gives: a parameter popped by %s prints as
// empty text and %l of it is 0 (the library takes the parameter for a string's address); a
// division of the smallest number by -1 gives that number, and its remainder 0; a string with
// no %p at all gets no parameters pushed ahead (the library's reading of old termcap strings,
// which no compiled entry has).
std::string expand(std::string_view capability, const std::array<int, 9>& params, TerminfoVariables& variables);

// The same with the parameters one by one.
inline std::string expand(std::string_view capability, TerminfoVariables& variables, int p1, int p2 = 0, int p3 = 0,
                          int p4 = 0, int p5 = 0, int p6 = 0, int p7 = 0, int p8 = 0, int p9 = 0) {
  return expand(capability, {p1, p2, p3, p4, p5, p6, p7, p8, p9}, variables);
}

}  // namespace pc::host
