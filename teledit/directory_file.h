// The directory files: reading TEL.DAT into the list with its stop rules, writing the list, and
// the save that never leaves the directory file incomplete. Everything goes through DOS, so the
// editor and the companion tools see the same drives and failures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "teledit/directory_list.h"

namespace pc {
class Machine;
}

namespace teledit {

inline constexpr char kDirectoryFile[] = "TEL.DAT";
inline constexpr char kBackupFile[] = "TEL.BAK";
// The new directory while it is written, and the previous one (its second name, or a copy) on its
// way to the backup.
// A crash can leave either behind; the next save removes the name (also of a file left
// read-only) and makes the file anew, never writing through a link found there.
inline constexpr char kNewFile[] = "TEL.$$$";
inline constexpr char kBackupCopyFile[] = "TEL.B$$";

enum class LoadResult {
  no_file,     // the file could not be opened: an empty directory
  complete,    // every record read (a cut-short last one dropped)
  bad_length,  // a record length outside 12..81
  too_large,   // a record left in the file past the limit (next_record)
};

// What loading does with the length byte of the next record when the records read so far total
// `size` bytes and the largest of them is `largest` long. A directory loads whole when all its
// records but its largest stay below the limit: a record goes in on the record screen while the
// size is below the limit, wherever its name puts it, so every directory the editor saves is
// such a one and opens again. Below the limit every record is read, as ever. Once the records
// but the largest meet the limit, the next one is one too many: cut off, a save would lose it.
enum class NextRecord { read, bad_length, past_limit };
NextRecord next_record(uint8_t length, uint16_t size, uint8_t largest, uint16_t limit);

// Appends the records of `path` to `list` until the end of the file, a bad length or a record
// past `limit` (next_record). The file is read through a buffer of the program's own
// (pc::DosStream), as a C runtime reads a stream: one DOS read per buffer full, not two per
// record; a read that fails ends the records as the end of the file does.
LoadResult load_records(pc::Machine& m, const char* path, DirectoryList& list, uint16_t limit);

// Each entry's length byte, then its body, written through a buffer of the program's own;
// false at the first write to DOS that fails or comes back short (nothing more is written).
bool write_records(pc::Machine& m, uint16_t handle, const DirectoryList& list);

// The names a replacement works with; `backup` null: the previous file is not kept. The two
// temporary names lie on the target's drive and folder.
struct ReplaceNames {
  const char* target = kDirectoryFile;
  const char* backup = kBackupFile;
  const char* new_file = kNewFile;
  const char* backup_copy = kBackupCopyFile;
};

// Replaces `target` by what `write` puts into a new file, so that the target is complete at every
// step, old or new. The new file is written whole under its temporary name and closed (the close
// puts it on the disk); the previous target gets a second name (its data put on the disk), or
// where it cannot have one a copy is made and closed the same way, and that replaces the backup
// in one step; last the new file replaces the target in one step. Without a
// previous target the backup is left alone, and a backup that cannot be made does not stop the
// replacement. The target keeps its owner, group, permissions and attributes, and the backup
// takes the target's; a link is saved through, and a target that is no plain file is refused.
// On any failure of the new file the target is as it was and false comes back.
// `started` runs once the new file is open.
bool replace_file(pc::Machine& m, const ReplaceNames& names, const std::function<bool(uint16_t handle)>& write,
                  const std::function<void()>& started = {});

// Writes `bytes` to an open file; false at the first write that fails or comes back short.
bool write_bytes(pc::Machine& m, uint16_t handle, const uint8_t* bytes, std::size_t count);

}  // namespace teledit
