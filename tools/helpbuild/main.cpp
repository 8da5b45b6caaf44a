// helpbuild SOURCE HLP: builds the configurator's help file from its readable source. "-" is
// standard input for the source and standard output for the help file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "help_source.h"
#include "tools/command_line/command_line.h"

namespace {

const tool_command_line::Tool kTool = {
    "helpbuild",
    {"SOURCE OUTPUT.HLP"},
    "Builds dkcfg's help file OUTPUT.HLP from the help pages in SOURCE (- is standard input for\n" "SOURCE and standard output for OUTPUT.HLP).\n",
    {}};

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
  namespace cl = tool_command_line;
  cl::CommandLine line = cl::read_command_line(kTool, argc, argv);
  if (cl::Answer a; cl::answered(kTool, line, a)) return cl::tell(a, std::cout, std::cerr);
  if (line.operands.size() != 2)
    return cl::tell(cl::wrong_command_line(kTool, "a SOURCE and an OUTPUT.HLP are needed"), std::cout, std::cerr);
  const std::string& source = line.operands[0];
  const std::string& output = line.operands[1];
  std::string text;
  if (!read_source(source, text)) {
    std::cerr << "helpbuild: cannot read " << source << "\n";
    return cl::kFailed;
  }
  std::vector<helpbuild::HelpPage> pages;
  std::string error;
  if (!helpbuild::parse_help_source(text, pages, error)) {
    std::cerr << source << ": " << error << "\n";
    return cl::kFailed;
  }
  if (!write_help_file(output, helpbuild::build_help_file(pages))) {
    std::cerr << "helpbuild: cannot write " << output << "\n";
    return cl::kFailed;
  }
  return cl::kDone;
}
