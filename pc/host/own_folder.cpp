// The running program's own folder, from the kernel's link /proc/self/exe.
#include "pc/host/own_folder.h"

#include <unistd.h>

#include <climits>

namespace pc::host {

std::string own_folder() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof exe) || exe[0] != '/') return {};
  std::string folder(exe, static_cast<std::size_t>(n));
  folder.erase(folder.rfind('/') + 1);
  return folder;
}

std::string beside_own_folder(std::string_view relative) {
  std::string folder = own_folder();
  if (folder.empty()) return {};
  while (relative.substr(0, 3) == "../") {
    relative.remove_prefix(3);
    if (folder.size() > 1) folder.erase(folder.rfind('/', folder.size() - 2) + 1);
  }
  return folder.append(relative);
}

}  // namespace pc::host
