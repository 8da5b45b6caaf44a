// The terminfo entry reader on a file from outside, as TERMINFO or HOME may point it at one, and
// the parameterized strings it yields expanded, as the renderer expands them.
#include <cstring>

#include "pc/host/terminal/terminfo_entry.h"
#include "pc/host/terminal/terminfo_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto bytes = std::make_unique<char[]>(size + 1);
  if (size) std::memcpy(bytes.get(), data, size);
  auto entry = pc::host::TerminfoEntry::parse(std::move(bytes), size);
  if (!entry) return 0;
  pc::host::TerminfoVariables variables;
  for (int i = 0; i < 500; ++i) {
    (void)entry->flag(i), (void)entry->number(i);
    if (const char* s = entry->string(i)) pc::host::expand(s, {i, 79, 1, 0, 1, 1, 0, 1, 1}, variables);
  }
  for (const char* name : {"Ss", "Se", "XT", "Ms"})
    if (const char* s = entry->extended_string(name)) pc::host::expand(s, {2}, variables);
  return 0;
}
