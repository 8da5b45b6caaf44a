// Drive letters as DOS sees them: each is a host folder, or unmapped ("not ready"); a test can
// make a drive fail the way a diskette does.
#pragma once

#include "pc/service_header.h"

#include <array>
#include <cstdint>
#include <string>

namespace pc {

enum class DriveFault : uint8_t {
  none,
  not_ready,        // no diskette: critical error 02h
  write_protected,  // critical error 00h on every write
  disk_full,        // writes come back short
  read_fault,       // critical error 0Bh on reads
  write_fault,      // critical error 0Ah on writes
};

struct Drive {
  std::string root;  // host folder that is the drive's root directory; empty: unmapped
  std::string cwd;   // current directory inside the drive, DOS form without leading "\" ("" = root)
  DriveFault fault = DriveFault::none;
};

class DriveTable {
 public:
  static constexpr int kLetters = 26;
  // DOS knows the drives A to E at least, as its LASTDRIVE default, and every mapped one below
  // the highest; a letter beyond them is an invalid drive rather than one that is not ready.
  static constexpr int kMinimumDrives = 5;

  Drive& operator[](char letter) { return drives_[index(letter)]; }
  const Drive& operator[](char letter) const { return drives_[index(letter)]; }
  Drive& at(int drive) { return drives_[static_cast<std::size_t>(drive)]; }
  const Drive& at(int drive) const { return drives_[static_cast<std::size_t>(drive)]; }
  // Current drive, 0 = A.
  int current = 2;

  // The number of drive letters DOS knows (its LASTDRIVE): 0-based drive numbers below it exist.
  int count() const {
    int n = kMinimumDrives;
    for (int d = kLetters - 1; d >= n; --d)
      if (!drives_[static_cast<std::size_t>(d)].root.empty()) return d + 1;
    return n;
  }
  bool exists(int drive) const { return drive >= 0 && drive < count(); }

 private:
  static std::size_t index(char letter) {
    char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    return (up >= 'A' && up <= 'Z') ? static_cast<std::size_t>(up - 'A') : 2;
  }
  std::array<Drive, kLetters> drives_{};
};

}  // namespace pc
