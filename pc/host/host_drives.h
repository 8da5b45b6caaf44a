// Drive letters on host folders: C: is the root of the host's file system unless a setting says
// otherwise, it is the current drive, and its current directory is the host's current directory.
#pragma once

#include <array>
#include <string>

#include "pc/dos/files/drives.h"

namespace pc::host {

// `folders` holds the setting of each letter (empty: unmapped; for C: the host's root).
void map_drives(DriveTable& drives, const std::array<std::string, 26>& folders, const std::string& cwd);

// The host folder `cwd` as a current directory of the drive whose root is `root`: DOS form,
// without the leading backslash; empty (the root) when `cwd` lies outside the drive.
std::string dos_directory(const std::string& root, const std::string& cwd);

}  // namespace pc::host
