// A temporary host folder for the DOS file tests, removed with everything in it at the end, and
// small helpers to put files there and read them back.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace pc::testing {

class TestFolder {
 public:
  TestFolder() {
    std::random_device random;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("desk-dos-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TestFolder() {
    std::error_code ignored;
    // Read-only files and folders made by a test must not stop the clean-up.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ignored))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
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

}  // namespace pc::testing
