// DOS names and paths on host folders: the 8 + 3 name form of file control blocks and directory
// searches, wildcards, the device names, and the way from "A:\DIR\FILE.EXT" to a host path.
#pragma once

#include "pc/service_header.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/files/drives.h"
#include "pc/dos/files/host_files.h"

namespace pc {

// An 8-byte name and a 3-byte extension, blank-padded, as a file control block holds them.
using FcbName = std::array<uint8_t, 11>;
inline constexpr FcbName kBlankName = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Reads a name field as function 29h does: up to `width` characters until a terminator, upper
// case, '*' filling the rest of the field with '?'; characters beyond the field are passed over.
// Returns the number of bytes of `text` used; `wildcards` is set when the field holds a '?'.
std::size_t parse_name_field(std::string_view text, uint8_t* field, std::size_t width, bool& wildcards);
// A name as typed ("*.BAK", "TEL.DAT") in 8 + 3 form, the way a search template is made.
FcbName fcb_pattern(std::string_view name, bool& wildcards);
// A host entry's name in 8 + 3 form; false when DOS cannot show it (too long, two dots, a blank
// or another character DOS does not allow in names). "." and ".." are the directory's own entries.
bool fcb_name_of(std::string_view host_name, FcbName& out);
// "NAME.EXT" (no dot without an extension), as DOS shows a name.
std::string name_text(const FcbName& name);
bool name_matches(const FcbName& name, const FcbName& pattern);  // '?' matches any character
bool has_wildcards(const FcbName& name);

enum class Device : uint8_t { none, con, nul, aux, lpt1, lpt2, lpt3 };
// The device a name stands for, with or without an extension and a trailing colon.
Device device_named(std::string_view name);

// A DOS path taken apart, with the drive's current directory, "." and ".." applied.
struct DosPath {
  int drive = 0;                    // 0 = A
  std::vector<std::string> dirs;    // directories from the root
  std::string leaf;                 // last component; empty when the path names a root
  bool names_directory = false;     // the text named a directory before the leaf
  bool name_alone = false;          // the text was a name alone: no drive, no folder
};

enum class PathSyntax : uint8_t { ok, invalid_drive, invalid };
// `wildcards`: '?' and '*' are allowed in the leaf (searches).
PathSyntax parse_dos_path(std::string_view text, const DriveTable& drives, bool wildcards, DosPath& out);

// `name` inside the host folder `folder`.
std::string host_path_in(const std::string& folder, std::string_view name);

// Where a DOS path lies on the host. Every directory was found; the leaf may not exist.
struct HostPath {
  std::string folder;               // host folder that holds the leaf
  std::string name;                 // the leaf as found, or as given when it does not exist
  bool exists = false;
  HostEntry entry;                  // what the leaf is, when it exists
  std::vector<std::string> dirs;    // the directories as the host names them
  std::string full() const;         // the host path of the leaf (of the folder for a root)
};
// Fails with ENOMEDIUM when the drive has no folder, and with an error `on_path` when a
// directory on the way is missing.
HostStatus find_host_path(const Drive& drive, const DosPath& path, HostPath& out);

}  // namespace pc
