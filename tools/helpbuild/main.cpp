// helpbuild SOURCE HLP: builds the configurator's help file from its readable source. "-" is
// standard input for the source and standard output for the help file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "help_source.h"

namespace {

constexpr const char* kUsage =
    "usage: helpbuild SOURCE OUTPUT.HLP\n"
    "Builds dkcfg's help file OUTPUT.HLP from the help pages in SOURCE (- is standard input for\n"
    "SOURCE and standard output for OUTPUT.HLP).\n";

bool read_source(const std::string& name, std::string& text) {
  std::stringstream s;
  if (name == "-") {
    s << std::cin.rdbuf();
  } else {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    s << in.rdbuf();
  }
  text = s.str();
  return true;
}

// Written whole beside the target and renamed over it, so a failed build leaves the old file.
bool write_help_file(const std::string& name, const std::string& bytes) {
  if (name == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(std::cout.flush());
  }
  std::string temporary = name + ".new";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out && std::rename(temporary.c_str(), name.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "helpbuild " DESK_VERSION "\n";
    return 0;
  }
  if (argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  std::string text;
  if (!read_source(argv[1], text)) {
    std::cerr << "helpbuild: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<helpbuild::HelpPage> pages;
  std::string error;
  if (!helpbuild::parse_help_source(text, pages, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  if (!write_help_file(argv[2], helpbuild::build_help_file(pages))) {
    std::cerr << "helpbuild: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
