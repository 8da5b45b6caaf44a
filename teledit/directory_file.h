// The directory files: reading TEL.DAT into the list with its stop rules, writing the list, and
// the save that never leaves the directory file incomplete. Everything goes through DOS, so the
// editor and the companion tools see the same drives and failures.
#pragma once

#include <cstdint>
#include <functional>

#include "teledit/directory_list.h"

namespace pc {
class Machine;
}

namespace teledit {

inline constexpr char kDirectoryFile[] = "TEL.DAT";
inline constexpr char kBackupFile[] = "TEL.BAK";
// The new directory while it is written, and once it is complete and closed.
inline constexpr char kPartialFile[] = "TEL.$$$";
inline constexpr char kCompleteFile[] = "TEL.NEW";

enum class LoadResult {
  no_file,     // the file could not be opened: an empty directory
  complete,    // every record read (a cut-short last one dropped), or the limit met exactly
  bad_length,  // a record length outside 12..81
  too_large,   // records left in the file after the size passed the limit
};

// Appends the records of `path` to `list` until the end of the file, a bad length or a size at
// or above `limit`.
LoadResult load_records(pc::Machine& m, const char* path, DirectoryList& list, uint16_t limit);

// Each entry's length byte, then its body; false at the first write that fails.
bool write_records(pc::Machine& m, uint16_t handle, const DirectoryList& list);

// The names a replacement works with; `backup` null: the previous file is not kept.
struct ReplaceNames {
  const char* target = kDirectoryFile;
  const char* backup = kBackupFile;
  const char* partial = kPartialFile;
  const char* complete = kCompleteFile;
};

// Replaces `target` by what `write` puts into a new file. The new file is written whole under
// the partial name and closed (DOS puts it on the disk at the close); only then is it renamed to
// the complete name, the previous target becomes the backup, and the complete file becomes the
// target. A crash at any point leaves either the previous target, or (between the two last
// renames) the backup and the complete file, which finish_interrupted_save turns into the
// target. On any failure the target is as it was and false comes back. `started` runs once the
// new file is open.
bool replace_file(pc::Machine& m, const ReplaceNames& names, const std::function<bool(uint16_t handle)>& write,
                  const std::function<void()>& started = {});

// After a crash between the last two renames of replace_file: the complete file becomes the
// target when there is no target.
void finish_interrupted_save(pc::Machine& m, const ReplaceNames& names = {});

}  // namespace teledit
