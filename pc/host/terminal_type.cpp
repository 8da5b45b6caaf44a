// The terminfo entry of a terminal type, copied out of the terminal library and let go again.
#include "pc/host/terminal_type.h"

#include <term.h>

#include <cstring>

namespace pc::host {

namespace {

// Without its delays: "$<5>" and the like ask for time a real terminal of old needed after the
// sequence, which no terminal of ours does, and are never sent.
std::string without_padding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end && std::strchr("0123456789.*/", *end)) ++end;
      if (*end == '>' && end > p + 2) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string string_cap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return (s && s != reinterpret_cast<const char*>(-1)) ? without_padding(s) : std::string();
}

int number_cap(const char* name) {
  int n = tigetnum(const_cast<char*>(name));
  return n > 0 ? n : 0;
}

bool flag_cap(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

}  // namespace

TerminalType read_terminal_type(const char* term_type) {
  TerminalType t;
  if (!term_type || !*term_type) return t;
  // The entry alone is wanted: a descriptor that is not a terminal keeps the library from
  // asking one for its size.
  int err = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(term_type), -1, &err) != 0 || err != 1) {
    set_curterm(saved);
    return t;
  }
  t.known = true;
  t.cup = string_cap("cup");
  t.hpa = string_cap("hpa");
  t.cuf = string_cap("cuf");
  t.cub = string_cap("cub");
  t.home = string_cap("home");
  t.cr = string_cap("cr");
  t.clear = string_cap("clear");
  t.el = string_cap("el");
  t.sgr = string_cap("sgr");
  t.sgr0 = string_cap("sgr0");
  t.bold = string_cap("bold");
  t.smul = string_cap("smul");
  t.rev = string_cap("rev");
  t.blink = string_cap("blink");
  t.setaf = string_cap("setaf");
  t.setab = string_cap("setab");
  t.setf = string_cap("setf");
  t.setb = string_cap("setb");
  t.op = string_cap("op");
  t.civis = string_cap("civis");
  t.cnorm = string_cap("cnorm");
  t.cvvis = string_cap("cvvis");
  t.ss = string_cap("Ss");
  t.se = string_cap("Se");
  t.smcup = string_cap("smcup");
  t.rmcup = string_cap("rmcup");
  t.smam = string_cap("smam");
  t.rmam = string_cap("rmam");
  t.bel = string_cap("bel");
  t.flash = string_cap("flash");
  t.auto_margins = flag_cap("am");
  t.wrap_glitch = flag_cap("xenl");
  t.back_colour_erase = flag_cap("bce");
  t.colours = number_cap("colors");
  t.pairs = number_cap("pairs");
  t.entry_lines = number_cap("lines");
  t.entry_columns = number_cap("cols");
  del_curterm(cur_term);
  set_curterm(saved);
  return t;
}

std::string expand(const std::string& capability, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8,
                   int p9) {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), p1, p2, p3, p4, p5, p6, p7, p8, p9);
  return s ? std::string(s) : std::string();
}

}  // namespace pc::host
