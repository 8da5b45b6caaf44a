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

constexpr const char* kLettersAndDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string copy_prefix(const std::string& leaf, const std::string& maker) { return "." + leaf + "." + maker + "-"; }

bool copy_name(const std::string& entry, const std::string& leaf, const std::string& maker) {
  auto followed_by = [&](const std::string& prefix, const char* letters) {
    return entry.size() > prefix.size() && entry.size() <= prefix.size() + 20 && entry.starts_with(prefix) &&
           entry.find_first_not_of(letters, prefix.size()) == std::string::npos;
  };
  return followed_by(copy_prefix(leaf, maker), kLettersAndDigits) || followed_by("." + leaf + ".patch", "0123456789");
}

// A plain file of this user that no other name leads to, named `path` itself (not through a link).
bool own_lone_file(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
}

}  // namespace

void HostCopyFolder::take(const std::string& folder, const std::string& leaf, const std::string& maker) {
  let_go();
  folder_ = folder;
  leaf_ = leaf;
  maker_ = maker;
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;  // a folder this user may write in but not read: copies go in all the same
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    // Nobody writes a copy here now: every copy is a leftover.
    std::vector<std::string> names;
    if (host_list(folder, names) == 0) {
      for (const std::string& name : names) {
        const std::string path = host_path_in(folder, name);
        if (copy_name(name, leaf, maker) && own_lone_file(path)) unlink(path.c_str());
      }
    }
  }
  // From the exclusive hold, or shared with the other writers; one that removes leftovers holds
  // the folder only for a moment.
  for (int tries = 0; tries < 100 && flock(fd_, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK; ++tries) usleep(1000);
}

void HostCopyFolder::let_go() {
  if (fd_ >= 0) close(fd_);  // the lock goes with the descriptor
  fd_ = -1;
}

int HostCopyFolder::create_copy(std::string& path, int& fd) const {
  std::string name = host_path_in(folder_, copy_prefix(leaf_, maker_) + "XXXXXX");
  int made = mkostemp(name.data(), O_CLOEXEC);
  if (made < 0) return errno;
  path = name;
  fd = made;
  return 0;
}

}  // namespace pc
