// Checks of the runtime folder: owner, mode and kind, before anything in it is trusted.
#include "pc/link/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc::link {

bool prepare_runtime_folder(const std::string& folder, FolderUse use, std::string& error, bool* missing,
                            const std::string& what) {
  if (missing) *missing = false;
  if (folder.empty() || folder[0] != '/') {
    error = what + " \"" + folder + "\" is not an absolute path";
    return false;
  }
  struct stat st{};
  if (lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      error = "cannot use " + what + " " + folder + ": " + std::strerror(errno);
      return false;
    }
    if (use == FolderUse::check_only) {
      if (missing) *missing = true;
      error = what + " " + folder + " does not exist";
      return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make " + what + " " + folder + ": " + std::strerror(errno);
      return false;
    }
    if (lstat(folder.c_str(), &st) != 0) {
      error = "cannot use " + what + " " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!S_ISDIR(st.st_mode)) {
    error = what + " " + folder + " is not a folder";
    return false;
  }
  if (st.st_uid != geteuid()) {
    error = what + " " + folder + " belongs to another user";
    return false;
  }
  if (st.st_mode & 077) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = what + " " + folder + " is open to other users (mode " + mode + ", must be 0700)";
    return false;
  }
  return true;
}

std::string socket_path(const std::string& folder) { return folder + "/host.sock"; }
std::string lock_path(const std::string& folder) { return folder + "/host.lock"; }

}  // namespace pc::link
