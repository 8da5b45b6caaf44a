// The readable source of a help file and the help file built from it: a page index of 4-byte
// offsets, then each page as its kind byte, its lines ended by CR LF and a form-feed line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace helpbuild {

inline constexpr int kMostLines = 23;       // the reader shows no more on a page
inline constexpr int kLongestLine = 159;    // the reader's line buffer holds no more

struct HelpPage {
  int number = 0;
  char kind = 'S';
  std::vector<std::string> lines;  // code page 437
  int source_line = 0;             // of its "@page" line
};

// Reads the source (UTF-8). On a fault, false with "line N: what" in `error`.
bool parse_help_source(const std::string& text, std::vector<HelpPage>& pages, std::string& error);

// The help file's bytes; page numbers without a page point at the end of the file, where the
// reader finds nothing to show.
std::string build_help_file(const std::vector<HelpPage>& pages);

}  // namespace helpbuild
