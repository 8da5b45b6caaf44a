// A temporary folder for a test or a benchmark, with small helpers to put files there and read
// them back. The folder is made by mkdtemp under the system's temporary folder: private (0700),
// with a name nobody else can take. When the object goes, the folder is removed with everything
// in it, write permission given back first so read-only files a test made never stop the clean-up.
// With DESK_KEEP_TEST_FOLDERS set (non-empty), every folder is kept instead and its path printed
// on standard error, to look at what a test left behind.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace test_support {

class TestFolder {
 public:
  // The folder's name begins with `prefix`, to tell whose folder it is.
  explicit TestFolder(const std::string& prefix = "desk-test") {
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
    path_ = name;
  }
  ~TestFolder() {
    const char* keep = std::getenv("DESK_KEEP_TEST_FOLDERS");
    if (keep && *keep) {
      std::fprintf(stderr, "test folder kept: %s\n", path_.c_str());
      return;
    }
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Symbolic links are left alone: what they point to is not the test's to change.
    for (fs::recursive_directory_iterator it(path_, ignored), end; it != end; it.increment(ignored))
      if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  std::string root() const { return path_.string(); }
  std::filesystem::path at(const std::string& relative) const { return path_ / relative; }

  void put(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(at(relative).parent_path());
    std::ofstream(at(relative), std::ios::binary) << bytes;
  }
  std::string get(const std::string& relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool has(const std::string& relative) const { return std::filesystem::exists(at(relative)); }
  void make_read_only(const std::string& relative) const {
    std::filesystem::permissions(at(relative),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
