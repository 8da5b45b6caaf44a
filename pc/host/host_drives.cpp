// Mapping drive letters to host folders.
#include "pc/host/host_drives.h"

namespace pc::host {

std::string dos_directory(const std::string& root, const std::string& cwd) {
  std::string base = root;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (cwd.compare(0, base.size(), base) != 0 || (cwd.size() > base.size() && cwd[base.size()] != '/')) return "";
  std::string rest = cwd.substr(base.size());
  while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  for (char& c : rest)
    if (c == '/') c = '\\';
  return rest;
}

void map_drives(DriveTable& drives, const std::array<std::string, 26>& folders, const std::string& cwd) {
  for (int d = 0; d < 26; ++d) {
    drives.at(d).root = folders[d];
    drives.at(d).cwd.clear();
  }
  Drive& c = drives['C'];
  if (c.root.empty()) c.root = std::string(1, '/');
  c.cwd = dos_directory(c.root, cwd);
  drives.current = 2;
}

}  // namespace pc::host
