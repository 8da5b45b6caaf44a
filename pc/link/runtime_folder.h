// The folder that holds the resident host's socket and lock: made with mode 0700 when missing,
// and used only when it is a real folder (no symbolic link) of this user that nobody else may
// enter.
#pragma once

#include <string>

namespace pc::link {

enum class FolderUse : uint8_t { check_only, create };

// True when `folder` may be used. With `create`, a missing folder is made (its parent must
// exist). False with the reason in `error`, which names the folder as `what`; `missing` is set
// when it does not exist at all.
bool prepare_runtime_folder(const std::string& folder, FolderUse use, std::string& error, bool* missing = nullptr,
                            const std::string& what = "the runtime folder");

std::string socket_path(const std::string& folder);
std::string lock_path(const std::string& folder);

}  // namespace pc::link
