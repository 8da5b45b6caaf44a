// Our expansion of parameterized strings against the terminal library's tiparm: the language
// case by case, the static variables kept between expansions, and every parameterized
// capability the renderer uses in every entry on the system, over a table of parameters.
#include "pc/host/terminal/terminfo_parameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pc/host/terminal/terminal_type.h"
#include "tests/host/terminfo_reference.h"

namespace pc::host {
namespace {

using Params = std::array<int, 9>;

std::string visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    }
  }
  return out;
}

// Ours and the library's, both from variables at 0.
void expect_same(const std::string& capability, const Params& p) {
  TerminfoVariables ours;
  reference::clear_static_variables();
  EXPECT_EQ(visible(expand(capability, p, ours)), visible(reference::expand(capability, p)))
      << "\"" << visible(capability) << "\" with " << p[0] << ", " << p[1] << ", " << p[2] << "...";
}

TEST(TerminfoParameters, TheLanguageGivesWhatTheTerminalLibraryGives) {
  const char* strings[] = {
      // printing, and printf's flags, width and precision
      "%p1%d",
      "%p1%o",
      "%p1%x",
      "%p1%X",
      "%p1%c",
      "%{5}%s|",
      "x%%y%p1%d",
      "%p1%5d|",
      "%p1%05d",
      "%p1%.3d",
      "%p1%5.3d|",
      "%p1%.0d|",
      "%p1%.d|",
      "%p1%5.d|",
      "%p1%#x",
      "%p1%#X",
      "%p1%#o",
      "%p1%#.0o|",
      "%p1%#.0x|",
      "%p1%#.3o",
      "%p1%#05x",
      "%p1%0#5x",
      "%p1% d",
      "%p1% 05d",
      "%p1%0 5d",
      "%p1%:-5d|",
      "%p1%:-05d|",
      "%p1%:0-5d|",
      "%p1%:-#8x|",
      "%p1%:- 5d|",
      "%p1%: d",
      "%p1%::5d|",
      "%p1%0005d",
      "%p1%.10x",
      "%p1%9999d|",
      "%p1%10000d|",
      "%p1%10001d|",
      "%p1%123456789012d|",
      "%p1%.123456789012d|",
      "%p1%1.2.3d",
      "%p1%5#d",
      "%p1%5 d",
      "%p1%.5#x",
      "%p1%5:-d",
      "%p1%:+d",
      "%p1%:+5d",
      "%p1%-d",
      "%p1%1-5d",
      "%p1%.-5d",
      "%p1%5c|",
      "%p1%:-3c|",
      "%{5}%05s|",
      "%{5}%:-5s|",
      "%{5}%.3s|",
      "%{5}%5#s|",
      // parameters, constants, characters
      "%p1%p2%p3%p4%p5%p6%p7%p8%p9%d%d%d%d%d%d%d%d%d",
      "%p2%p1%d;%d",
      "%{0}%d",
      "%{42}%d",
      "%{2147483647}%d",
      "%{2147483648}%d",
      "%{99999999999}%d",
      "%{}%d",
      "%{-1}%d",
      "%{12x%d",
      "%'a'%d",
      "%'%'%d",
      "%'''%c",
      "%'\001'%c",
      "%{0}%c|",
      "%{256}%c|",
      "%{321}%c|",
      "%{-1}%c|",
      "%p1%c|",
      // arithmetic, bits, logic
      "%p1%p2%+%d",
      "%p1%p2%-%d",
      "%p1%p2%*%d",
      "%p1%p2%/%d",
      "%p1%p2%m%d",
      "%p1%{0}%/%d",
      "%p1%{0}%m%d",
      "%{2147483647}%{1}%+%d",
      "%{2147483647}%{2}%*%d",
      "%{0}%{2147483647}%-%{2}%-%d",
      "%p1%p2%&%d",
      "%p1%p2%|%d",
      "%p1%p2%^%d",
      "%p1%p2%=%d",
      "%p1%p2%<%d",
      "%p1%p2%>%d",
      "%p1%p2%A%d",
      "%p1%p2%O%d",
      "%p1%!%d",
      "%p1%~%d",
      "%p1%{3}%>%p1%{9}%<%A%d",
      // %i, once per expansion, after a push or before
      "%i%p1%d;%p2%d",
      "%i%i%p1%d;%p2%d",
      "%p1%i%d;%p1%d",
      "%p3%i%p3%d%p1%d",
      // conditions: nested, else-if chains, a missing end
      "%?%p1%t+%e-%;",
      "%?%p1%t+%;.",
      "%?%p1%{1}%=%ta%e%p1%{2}%=%tb%e%p1%{3}%=%tc%ed%;",
      "%?%p1%t%?%p2%tAB%eA%;%e%?%p2%tB%eN%;%;|",
      "%?%p1%tyes",
      "%?%p1%t1%e2",
      "%e%p1%d",
      "%;%p1%d",
      "%t%p1%d",
      "%?%p1%t%%?%%;x%;y",
      "%?%p1%t%'%;'z%;w",
      // variables
      "%p1%Pa%ga%ga%+%d",
      "%ga%d",
      "%p1%Pz%gz%d",
      "%p1%PA%gA%d",
      "%gq%gQ%+%d",
      // the stack: empty, and full (20)
      "%p1%Pa%d",
      "%p1%d%d",
      "%p1%Pa%+%d",
      "%p1%p2%p3%-%-%-%d",
      "%t%p1%d",
      "%c%p1%c",
      "%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}" "%{10}%{11}%{12}%{13}%{14}%{15}%{16}%{17}%{18}%{19}%{20}%{21}%{22}%d %d %d%p1%d",
      // the end of the string inside a directive, and what means nothing
      "%p1",
      "%p1%",
      "%p1%P",
      "%p1%g",
      "%p1%'",
      "%p1%'a",
      "%p1%{",
      "%p1%{12",
      "%p1%:",
      "%p1%5",
      "%p1%.",
      "%p0%p1%d",
      "%p1%pa%d",
      "%p1%Z%d",
      "%p1%P1%d",
      "%p1%g1%d",
      "$<5>%p1%d$<2*/>",
  };
  std::vector<Params> table = {{0},        {1, 2, 3},         {7, 8, 9, 10, 11, 12, 13, 14, 15}, {-22, 5},
                               {255, 256}, {100000, -100000}, {2147483647, -2147483647 - 1},     {3, 0},
                               {0, 3}};
  for (const char* s : strings)
    for (const Params& p : table) expect_same(s, p);
}

// A string with no %p: the library pushes parameters ahead in a reading of old termcap strings
// of its own; ours pushes none, as terminfo has it.
TEST(TerminfoParameters, AStringWithoutParametersGetsNoneAhead) {
  TerminfoVariables v;
  EXPECT_EQ(expand("\033[%d;%dH", {11, 22}, v), "\033[0;0H");
  EXPECT_EQ(expand("%{5}%d", {11}, v), "5");
}

TEST(TerminfoParameters, StaticVariablesStayFromOneExpansionToTheNextAsTheLibraryKeepsThem) {
  // Two capabilities that pass values through them, as the Wyse 350's setf and sgr do.
  const std::string setf = "%?%p1%{0}%=%t%'L'%e%p1%{1}%=%t%'@'%e%{8}%;%PC\033G%gC%gA%+%'0'%+%c";
  const std::string sgr = "%{0}%?%p4%t%{2}%|%;%?%p7%t%{1}%|%;%PA\033G%?%gC%t%gC%e%{0}%?%p1%t%{4}%|%;%;%gA%+%'0'%+%c";
  TerminfoVariables ours;
  reference::clear_static_variables();
  const std::vector<std::pair<const std::string*, Params>> calls = {
      {&sgr, {0, 0, 0, 1}}, {&setf, {1}}, {&sgr, {1}}, {&setf, {0}}, {&sgr, {0, 0, 0, 0, 0, 0, 1}}, {&setf, {5}}};
  for (const auto& [capability, p] : calls)
    EXPECT_EQ(visible(expand(*capability, p, ours)), visible(reference::expand(*capability, p))) << *capability;
  // The dynamic ones start at 0 every time.
  expand("%{7}%Pa", {}, ours);
  EXPECT_EQ(expand("%ga%d", {}, ours), "0");
}

// Every parameterized capability of every entry on the system, as the renderer reads them.
TEST(TerminfoParameters, EveryCapabilityOnTheSystemExpandsAsTheLibraryExpandsIt) {
  namespace fs = std::filesystem;
  std::set<std::string> two, one, sgr;  // by their number of parameters
  std::error_code e;
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    for (fs::recursive_directory_iterator it(folder, e), end; it != end; it.increment(e)) {
      if (it.depth() != 1 || it->is_directory(e)) continue;
      TerminalType t = read_terminal_type(it->path().filename().c_str());
      two.insert(t.cup);
      for (const std::string* s : {&t.hpa, &t.cuf, &t.cub, &t.setaf, &t.setab, &t.setf, &t.setb, &t.ss}) one.insert(*s);
      sgr.insert(t.sgr);
    }
  }
  ASSERT_GT(two.size(), 1u) << "no terminfo entries on this system";
  const int values[] = {0,  1,  2,   3,   5,   7,   8,   9,    15,   16,    24,    79,
                        80, 99, 100, 127, 128, 255, 256, 1000, 9999, 32767, 65536, 100000};
  for (const std::string& s : two)
    for (int row : values)
      for (int column : {0, 1, 7, 8, 15, 16, 79, 255, 1000, 100000}) expect_same(s, {row, column});
  for (const std::string& s : one)
    for (int v : values) expect_same(s, {v});
  for (const std::string& s : sgr)
    for (int bits = 0; bits < 512; ++bits) {
      Params p{};
      for (int i = 0; i < 9; ++i) p[i] = (bits >> i) & 1;
      expect_same(s, p);
    }
}

}  // namespace
}  // namespace pc::host
