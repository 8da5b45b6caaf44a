// The folder a copy of a file is written into before it is renamed over the file, and the
// leftovers of such copies. A copy of LEAF made by MAKER is named `.LEAF.MAKER-` and six letters
// or digits (earlier versions put a process number there, or named it `.LEAF.patchN`). While a copy is written its
// writer holds the folder (a shared lock on it, which the host lets go when the process ends, however it ends); a copy
// found there while nobody holds the folder is a leftover of a run that ended part way, whatever its process number
// (process numbers come round again). Only plain files of this user with no other name are taken
// for leftovers: no link is followed, nothing of someone else's is touched.
#pragma once

#include "pc/service_header.h"

#include <string>

namespace pc {

class HostCopyFolder {
 public:
  HostCopyFolder() = default;
  HostCopyFolder(const HostCopyFolder&) = delete;
  HostCopyFolder& operator=(const HostCopyFolder&) = delete;
  ~HostCopyFolder() { let_go(); }

  // Holds `folder` for a copy of `leaf` by `maker`; when no other writer holds it, first removes
  // the leftovers of such copies there. A folder that cannot be opened or whose lock the host
  // refuses is used without it (leftovers then stay).
  void take(const std::string& folder, const std::string& leaf, const std::string& maker);
  // The copy in the folder taken: a new file, private to this user, under a name no other entry
  // has; its name in `path`.
  int create_copy(std::string& path, int& fd) const;
  void let_go();

 private:
  int fd_ = -1;
  std::string folder_, leaf_, maker_;
};

}  // namespace pc
