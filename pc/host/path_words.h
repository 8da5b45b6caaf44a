// Command-line words that name host files by their Linux path (`~/DK.EXE`, `../my files/DK.EXE`,
// `/tmp/docs/NOTES`), given to a DOS program as DOS paths: the file's folder becomes a drive of
// its own, as the current folder is C:'s current directory, so that the path has no blanks and no
// folder names DOS cannot write. A word is a Linux path only when it holds a '/' and names
// something that exists; every other word (`/q`, `-q`, `C:\DK\DK.EXE`, a name not there) reaches
// the program as typed, for the program's own reading.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pc::host {

// Which words a program takes as Linux paths.
enum class PathWords : uint8_t {
  none,       // none: every word as typed (the tools read Linux names themselves)
  files,      // a word naming an existing file or folder becomes X:\NAME, X its folder's drive
  documents,  // a word FOLDER/NAME whose FOLDER holds NAME.CON (NAME up to its first full stop)
              // becomes NAME, and FOLDER's drive becomes the current drive
};

struct CommandWords {
  std::vector<std::string> words;      // for the command tail, as host text
  std::array<std::string, 26> drives;  // the drive folders: the settings', and those the words got
  int current_drive = 2;               // 0 = A: C:, or a document's drive
};

// The first drive a folder of a word may get: A: and B: are the diskette drives, C: the root.
constexpr int kFirstWordDrive = 3;

// Reads `words` as `how` says. `drives` are the settings' folders (empty: unmapped); a word's
// folder gets the first letter from D: that has none, one letter for each folder. When every
// letter is taken, the word stays as typed.
CommandWords read_command_words(const std::vector<std::string>& words, PathWords how,
                                const std::array<std::string, 26>& drives);

}  // namespace pc::host
