// Drive C of a headless PC on a temporary folder, and the handle calls the DOS file tests make
// on it, each checked as it is made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc/calls/dos_calls.h"
#include "pc/headless/headless_pc.h"
#include "tests/support/test_folder.h"

namespace pc::testing {

struct DriveC {
  test_support::TestFolder folder;
  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  DriveC() { pc.map_drive('C', folder.root()); }

  uint16_t open(const char* path, uint8_t mode) {
    DosResult r = dos_open(m, path, mode);
    EXPECT_TRUE(r.ok) << path << ": error " << r.value;
    return r.value;
  }
  uint16_t create(const char* path) {
    DosResult r = dos_create(m, path);
    EXPECT_TRUE(r.ok) << path << ": error " << r.value;
    return r.value;
  }
  // Up to `n` bytes from the handle's position.
  std::string read_all(uint16_t h, uint16_t n = 1000) {
    std::string out(n, '\0');
    DosResult r = dos_read(m, h, out.data(), n);
    EXPECT_TRUE(r.ok);
    out.resize(r.ok ? r.value : 0);
    return out;
  }
  void write(uint16_t h, const std::string& s) {
    DosResult r = dos_write(m, h, s.data(), static_cast<uint16_t>(s.size()));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, s.size());
  }
};

}  // namespace pc::testing
