// The help builder's reader on a source from outside, and the help file built from it.
#include "tools/helpbuild/help_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<helpbuild::HelpPage> pages;
  std::string error;
  if (helpbuild::parse_help_source(std::string(reinterpret_cast<const char*>(data), size), pages, error))
    (void)helpbuild::build_help_file(pages);
  return 0;
}
