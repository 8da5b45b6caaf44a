// The terminfo entry of a terminal type, copied out of its compiled file into what the screen
// renderer draws with, as the terminal library presents it: the entry's lines and columns give
// way to LINES and COLUMNS, and a type that is generic or a hard-copy terminal is not one to
// draw on.
#include "pc/host/terminal/terminal_type.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/host/terminal/terminfo_entry.h"

namespace pc::host {

namespace {

// A positive number in the variable `name` (in C's notation: 0x10 and 010 too); 0 otherwise.
int environment_number(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return 0;
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(v, &end, 0);
  if (end == v || *end != '\0' || errno == ERANGE || n <= 0 || n > INT_MAX) return 0;
  return static_cast<int>(n);
}

// Where each capability the renderer uses goes, by its place in terminfo's lists.
template <typename T>
struct Capability {
  int index;
  T TerminalType::* field;
};
constexpr Capability<std::string> kStrings[] = {
    {10, &TerminalType::cup},   {8, &TerminalType::hpa},    {112, &TerminalType::cuf},   {111, &TerminalType::cub},
    {12, &TerminalType::home},  {2, &TerminalType::cr},     {5, &TerminalType::clear},   {6, &TerminalType::el},
    {131, &TerminalType::sgr},  {39, &TerminalType::sgr0},  {27, &TerminalType::bold},   {36, &TerminalType::smul},
    {34, &TerminalType::rev},   {26, &TerminalType::blink}, {359, &TerminalType::setaf}, {360, &TerminalType::setab},
    {302, &TerminalType::setf}, {303, &TerminalType::setb}, {297, &TerminalType::op},    {13, &TerminalType::civis},
    {16, &TerminalType::cnorm}, {20, &TerminalType::cvvis}, {28, &TerminalType::smcup},  {40, &TerminalType::rmcup},
    {151, &TerminalType::smam}, {152, &TerminalType::rmam}, {1, &TerminalType::bel},     {45, &TerminalType::flash},
};
struct ExtendedCapability {
  const char* name;
  std::string TerminalType::* field;
};
constexpr ExtendedCapability kExtendedStrings[] = {{"Ss", &TerminalType::ss}, {"Se", &TerminalType::se}};

constexpr Capability<bool> kFlags[] = {
    {1, &TerminalType::auto_margins},       // am
    {4, &TerminalType::wrap_glitch},        // xenl
    {28, &TerminalType::back_colour_erase}, // bce
};
constexpr int kGenericFlag = 6, kHardCopyFlag = 7;  // gn, hc

constexpr int kColumns = 0, kLines = 2, kColours = 13, kPairs = 14;

}  // namespace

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

TerminalType read_terminal_type(const char* term_type) {
  TerminalType t;
  std::optional<TerminfoEntry> e = find_terminfo_entry(term_type);
  // A generic type names no terminal, and a hard copy has no screen.
  if (!e || e->flag(kGenericFlag) || e->flag(kHardCopyFlag)) return t;
  t.known = true;
  auto text = [](const char* s) { return s ? without_padding(s) : std::string(); };
  for (const auto& c : kStrings) t.*c.field = text(e->string(c.index));
  for (const auto& c : kExtendedStrings) t.*c.field = text(e->extended_string(c.name));
  for (const auto& c : kFlags) t.*c.field = e->flag(c.index);
  t.colours = std::max(e->number(kColours), 0);
  t.pairs = std::max(e->number(kPairs), 0);
  // The size: LINES and COLUMNS, else the entry's, else 24 x 80.
  int lines = environment_number("LINES"), columns = environment_number("COLUMNS");
  t.entry_lines = lines ? lines : e->number(kLines) > 0 ? e->number(kLines) : 24;
  t.entry_columns = columns ? columns : e->number(kColumns) > 0 ? e->number(kColumns) : 80;
  return t;
}

}  // namespace pc::host
