// Holding a folder for a copy, and removing the leftovers of copies.
#include "pc/dos/files/host_copy_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "pc/dos/files/dos_paths.h"
#include "pc/dos/files/host_files.h"

namespace pc {

namespace {

// A plain file of this user that no other name leads to, named `path` itself (not through a link).
bool own_lone_file(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
}

}  // namespace

int HostCopyFolder::take(const std::string& folder, const std::function<bool(const std::string&)>& leftover) {
  let_go();
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return errno;
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    // Nobody writes a copy here now: every copy is a leftover.
    std::vector<std::string> names;
    if (host_list(folder, names) == 0) {
      for (const std::string& name : names) {
        const std::string path = host_path_in(folder, name);
        if (leftover(name) && own_lone_file(path)) unlink(path.c_str());
      }
    }
  }
  // From the exclusive hold, or shared with the other writers; one that removes leftovers holds
  // the folder only for a moment.
  for (int tries = 0; tries < 100 && flock(fd_, LOCK_SH | LOCK_NB) != 0; ++tries) usleep(1000);
  return 0;
}

void HostCopyFolder::let_go() {
  if (fd_ >= 0) close(fd_);  // the lock goes with the descriptor
  fd_ = -1;
}

int host_create_copy(const std::string& path_prefix, std::string& path, int& fd) {
  std::string name = path_prefix + "XXXXXX";
  int made = mkostemp(name.data(), O_CLOEXEC);
  if (made < 0) return errno;
  path = name;
  fd = made;
  return 0;
}

}  // namespace pc
