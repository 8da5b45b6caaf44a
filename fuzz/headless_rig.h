// What the fuzz targets that run a whole program share: one headless PC for the process, its
// drive C: a private temporary folder, the input's files written there, and a run with a key
// script that ends quietly when the program asks for more keys than the script has.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/headless/headless_pc.h"
#include "pc/machine/keyboard.h"

namespace fuzz {

class HeadlessRig {
 public:
  // In memory where the host has a tmpfs at /dev/shm, for speed; private, as mkdtemp makes it.
  HeadlessRig() {
    const char* shm = "/dev/shm";
    std::filesystem::path base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    std::string name = (base / "desk-fuzz-XXXXXX").string();
    if (!mkdtemp(name.data())) std::abort();
    folder_ = name;
  }
  ~HeadlessRig() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A fresh PC on the folder, emptied but for the files given, standard output and error kept.
  pc::headless::HeadlessPc& fresh(const std::vector<std::pair<std::string, std::string_view>>& files) {
    for (const auto& e : std::filesystem::directory_iterator(folder_)) std::filesystem::remove_all(e.path());
    for (const auto& [name, bytes] : files)
      std::ofstream(folder_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    pc_ = std::make_unique<pc::headless::HeadlessPc>();
    pc_->map_drive('C', folder_.string());
    pc_->redirect(1);
    pc_->redirect(2);
    return *pc_;
  }

  // Runs `main` with the keys queued; a program left waiting for keys is simply stopped.
  void run(const pc::ProgramMain& main, std::string_view tail) {
    try {
      pc_->run(main, tail);
    } catch (const pc::headless::ScriptEnded&) {
    }
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<pc::headless::HeadlessPc> pc_;
};

// The input cut into parts: each part but the last is preceded by its 16-bit little-endian length.
inline std::vector<std::string_view> split_input(const uint8_t* data, std::size_t size, int parts) {
  std::vector<std::string_view> out;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (int i = 0; i + 1 < parts; ++i) {
    std::size_t n = rest.size() >= 2 ? (static_cast<uint8_t>(rest[0]) | static_cast<uint8_t>(rest[1]) << 8) : 0;
    rest.remove_prefix(std::min<std::size_t>(2, rest.size()));
    n = std::min(n, rest.size());
    out.push_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  out.push_back(rest);
  return out;
}

}  // namespace fuzz
