// Finding a running editor through the host's process table.
#include "tools/telcsv/editor_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace telcsv {

// Walks /proc and keeps the numeric entries owned by this user whose exe link names teledit and
// whose cwd link equals the folder. The folder is made canonical first because the link holds a
// resolved absolute path. A folder that cannot be resolved gives an empty list, just as no editor
// does.
std::vector<int> editors_in(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<int> found;
  std::error_code ec;
  fs::path wanted = fs::canonical(folder, ec);
  if (ec) return found;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    std::string pid = it->path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat owner{};
    if (::stat(it->path().c_str(), &owner) != 0 || owner.st_uid != ::getuid()) continue;
    std::error_code gone;  // a process may end while it is looked at
    std::string program = fs::read_symlink(it->path() / "exe", gone).filename().string();
    // Linux adds " (deleted)" to the link when the program file was removed or replaced while
    // running.
    if (gone || !(program == "teledit" || program == "teledit (deleted)")) continue;
    fs::path cwd = fs::read_symlink(it->path() / "cwd", gone);
    if (!gone && cwd == wanted) found.push_back(std::atoi(pid.c_str()));
  }
  return found;
}

}  // namespace telcsv
