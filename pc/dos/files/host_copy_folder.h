// The folder a program writes a copy of a file into before renaming it over the file, and the
// leftovers of such copies. While a copy is written its writer holds the folder (a shared lock
// on it, which the host lets go when the process ends, however it ends); a copy found there while
// nobody holds the folder is a leftover of a run that ended part way, whatever its process number
// (process numbers come round again). Only plain files of this user with no other name are taken
// for leftovers: no link is followed, nothing of someone else's is touched.
#pragma once

#include "pc/service_header.h"

#include <functional>
#include <string>

namespace pc {

class HostCopyFolder {
 public:
  HostCopyFolder() = default;
  HostCopyFolder(const HostCopyFolder&) = delete;
  HostCopyFolder& operator=(const HostCopyFolder&) = delete;
  ~HostCopyFolder() { let_go(); }

  // Holds `folder` for a copy; when no other writer holds it, first removes the leftovers there
  // whose names `leftover` recognises. 0, or the host's error when the folder cannot be opened.
  // A folder whose lock the host refuses is used without it (leftovers then stay).
  int take(const std::string& folder, const std::function<bool(const std::string& name)>& leftover);
  void let_go();

 private:
  int fd_ = -1;
};

// A copy beside `path_prefix`: a new file, private to this user, whose name is the prefix and six
// letters or digits no other entry has; its name in `path`.
int host_create_copy(const std::string& path_prefix, std::string& path, int& fd);

}  // namespace pc
