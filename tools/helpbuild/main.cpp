// helpbuild SOURCE HLP: builds the configurator's help file from its readable source.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "help_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: helpbuild SOURCE.txt OUTPUT.HLP\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "helpbuild: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<helpbuild::HelpPage> pages;
  std::string error;
  if (!helpbuild::parse_help_source(text.str(), pages, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::string file = helpbuild::build_help_file(pages);
  std::string temporary = std::string(argv[2]) + ".new";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << "helpbuild: cannot write " << argv[2] << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
