// The programs' former reading of a terminfo entry through the terminal library, kept as the
// reference for our own.
#include "tests/host/terminfo_reference.h"

#include <term.h>


namespace reference {

namespace {

using pc::host::TerminalType;

std::string string_cap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  // The delays go as the programs take them out, so that only the reading is compared.
  return (s && s != reinterpret_cast<const char*>(-1)) ? pc::host::without_padding(s) : std::string();
}

int number_cap(const char* name) {
  int n = tigetnum(const_cast<char*>(name));
  return n > 0 ? n : 0;
}

bool flag_cap(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

template <typename T>
struct Capability {
  const char* name;
  T TerminalType::* field;
};
constexpr Capability<std::string> kStrings[] = {
    {"cup", &TerminalType::cup},     {"hpa", &TerminalType::hpa},     {"cuf", &TerminalType::cuf},
    {"cub", &TerminalType::cub},     {"home", &TerminalType::home},   {"cr", &TerminalType::cr},
    {"clear", &TerminalType::clear}, {"el", &TerminalType::el},       {"sgr", &TerminalType::sgr},
    {"sgr0", &TerminalType::sgr0},   {"bold", &TerminalType::bold},   {"smul", &TerminalType::smul},
    {"rev", &TerminalType::rev},     {"blink", &TerminalType::blink}, {"setaf", &TerminalType::setaf},
    {"setab", &TerminalType::setab}, {"setf", &TerminalType::setf},   {"setb", &TerminalType::setb},
    {"op", &TerminalType::op},       {"civis", &TerminalType::civis}, {"cnorm", &TerminalType::cnorm},
    {"cvvis", &TerminalType::cvvis}, {"Ss", &TerminalType::ss},       {"Se", &TerminalType::se},
    {"smcup", &TerminalType::smcup}, {"rmcup", &TerminalType::rmcup}, {"smam", &TerminalType::smam},
    {"rmam", &TerminalType::rmam},   {"bel", &TerminalType::bel},     {"flash", &TerminalType::flash},
};
constexpr Capability<bool> kFlags[] = {
    {"am", &TerminalType::auto_margins},
    {"xenl", &TerminalType::wrap_glitch},
    {"bce", &TerminalType::back_colour_erase},
};
constexpr Capability<int> kNumbers[] = {
    {"colors", &TerminalType::colours},
    {"pairs", &TerminalType::pairs},
    {"lines", &TerminalType::entry_lines},
    {"cols", &TerminalType::entry_columns},
};

}  // namespace

TerminalType terminal_type(const char* term_type) {
  TerminalType t;
  if (!term_type || !*term_type) return t;
  int err = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(term_type), -1, &err) != 0 || err != 1) {
    set_curterm(saved);
    return t;
  }
  t.known = true;
  for (const auto& c : kStrings) t.*c.field = string_cap(c.name);
  for (const auto& c : kFlags) t.*c.field = flag_cap(c.name);
  for (const auto& c : kNumbers) t.*c.field = number_cap(c.name);
  del_curterm(cur_term);
  set_curterm(saved);
  return t;
}

std::string expand(const std::string& capability, const std::array<int, 9>& p) {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  return s ? std::string(s) : std::string();
}

void clear_static_variables() {
  std::string clear;
  for (char v = 'A'; v <= 'Z'; ++v) clear += std::string("%{0}%P") + v;
  tiparm(clear.c_str());
}

}  // namespace reference
