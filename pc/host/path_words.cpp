// Reading command-line words as Linux paths.
#include "pc/host/path_words.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace pc::host {

namespace {

// The path with every link, "." and ".." resolved; empty when it does not exist.
std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool is_folder(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A path as the resolved folder it lies in and its own name there. The name stays as typed (a
// link keeps its name); only ".", ".." and the root are resolved whole. `folder` is empty when the
// folder does not exist, `name` when the path is the root itself.
struct Place {
  std::string folder, name;
};

Place place_of(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (path == "/" || name == "." || name == "..") {
    std::string whole = resolved(path);
    if (whole.empty() || whole == "/") return {whole, ""};
    slash = whole.rfind('/');
    return {slash == 0 ? "/" : whole.substr(0, slash), whole.substr(slash + 1)};
  }
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return {resolved(folder), name};
}

// `folder` holds a file of this name, letter case aside, as DOS finds names.
bool holds_name(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* e = readdir(dir))
    if (strcasecmp(e->d_name, name.c_str()) == 0) found = true;
  closedir(dir);
  return found;
}

// Letters for the words' folders, one for each folder.
class WordDrives {
 public:
  explicit WordDrives(std::array<std::string, 26>& drives) : drives_(drives) {}
  // The drive of `folder`, 0 = A; -1 when every letter is taken.
  int letter_for(const std::string& folder) {
    for (int d = kFirstWordDrive; d < 26; ++d)
      if (given_[d] && drives_[d] == folder) return d;
    for (int d = kFirstWordDrive; d < 26; ++d) {
      if (!drives_[d].empty()) continue;
      drives_[d] = folder;
      given_[d] = true;
      return d;
    }
    return -1;
  }

 private:
  std::array<std::string, 26>& drives_;
  std::array<bool, 26> given_{};
};

std::string drive_path(int drive, const std::string& name) {
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + name;
}

// The DOS path of an existing file or folder; empty when it is not one.
std::string file_word(const std::string& word, WordDrives& letters) {
  struct stat st{};
  if (stat(word.c_str(), &st) != 0) return {};
  Place p = place_of(word);
  if (p.folder.empty()) return {};
  int drive = letters.letter_for(p.folder);
  return drive < 0 ? std::string() : drive_path(drive, p.name);
}

// The name of a document in an existing folder, with its drive made current; empty when the word
// names none. The viewer takes its name up to the first full stop, so NAME.CON names NAME too.
std::string document_word(const std::string& word, WordDrives& letters, int& current_drive) {
  std::size_t slash = word.rfind('/');
  std::string name = word.substr(slash + 1), base = name.substr(0, name.find('.'));
  std::string folder = resolved(slash == 0 ? "/" : word.substr(0, slash));
  if (base.empty() || folder.empty() || !is_folder(folder) || !holds_name(folder, base + ".CON")) return {};
  int drive = letters.letter_for(folder);
  if (drive < 0) return {};
  current_drive = drive;
  return name;
}

}  // namespace

CommandWords read_command_words(const std::vector<std::string>& words, PathWords how,
                                const std::array<std::string, 26>& drives) {
  CommandWords out;
  out.drives = drives;
  WordDrives letters(out.drives);
  for (const std::string& word : words) {
    std::string dos;
    if (how != PathWords::none && word.find('/') != std::string::npos)
      dos = how == PathWords::files ? file_word(word, letters) : document_word(word, letters, out.current_drive);
    out.words.push_back(dos.empty() ? word : dos);
  }
  return out;
}

}  // namespace pc::host
