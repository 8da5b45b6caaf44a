// dkcfg_set_help PROGRAM HELPFILE: points the settings block in a program file at a help file
// given by its DOS name (C:\usr\local\share\desk\DKCFG.HLP). The install step runs it on the
// installed dkcfg, so that dkcfg finds its help from any folder.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dkcfg/block_file.h"
#include "dkcfg/config_block.h"
#include "dkcfg/filespec.h"
#include "pc/headless/headless_pc.h"

namespace {

// The name as dkcfg's help menu will take it apart: an invalid one would show as blank there.
bool valid_dos_name(const std::string& name) {
  pc::headless::HeadlessPc pc;
  std::vector<char> filespec(name.begin(), name.end());
  filespec.push_back(0);
  std::string dir, file;
  return dkcfg::check_filespec(pc.machine(), filespec.data(), dir, file) && std::string(filespec.data()) == name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dkcfg_set_help PROGRAM HELPFILE\n";
    return 2;
  }
  std::string help = argv[2];
  if (help.size() >= dkcfg::kTextField || !valid_dos_name(help)) {
    std::cerr << "dkcfg_set_help: " << help << " is not a DOS file name dkcfg can use (drive, folders of up to "
              << "8 characters and a point and 3 more, at most 79 characters)\n";
    return 1;
  }
  std::fstream file(argv[1], std::ios::in | std::ios::out | std::ios::binary);
  if (!file) {
    std::cerr << "dkcfg_set_help: cannot open " << argv[1] << "\n";
    return 1;
  }
  file.seekg(0, std::ios::end);
  auto size = static_cast<uint32_t>(file.tellg());
  uint32_t position = dkcfg::search_signature(size, "ZTQDK", [&](uint32_t offset, uint8_t* out, uint32_t count) {
    file.seekg(offset);
    file.read(reinterpret_cast<char*>(out), count);
    return static_cast<uint32_t>(file.gcount()) == count;
  });
  if (position == 0 || position + dkcfg::kBlockSize > size) {
    std::cerr << "dkcfg_set_help: no settings block in " << argv[1] << "\n";
    return 1;
  }
  file.clear();
  std::string field(dkcfg::kTextField, '\0');
  field.replace(0, help.size(), help);
  file.seekp(position + dkcfg::field::kHelpFile);
  file.write(field.data(), static_cast<std::streamsize>(field.size()));
  file.close();
  if (!file) {
    std::cerr << "dkcfg_set_help: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
