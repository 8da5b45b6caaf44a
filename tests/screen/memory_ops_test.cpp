// Byte scanning up and down, for equal or different bytes.
#include <gtest/gtest.h>

#include "screen/memory_ops.h"

namespace screen {
namespace {

TEST(ScanBytes, FindsTheFirstQualifyingByteInEitherDirection) {
  const uint8_t bytes[] = {' ', ' ', 'A', ' ', 'B', ' ', ' '};
  struct Case {
    const char* name;
    int start, count, forward, find, byte;
    int found;  // index, -1 for none
  };
  const Case cases[] = {
      {"first A upwards", 0, 7, 1, 1, 'A', 2},
      {"first non-blank upwards", 0, 7, 1, 0, ' ', 2},
      {"first non-blank downwards", 6, 7, 0, 0, ' ', 4},
      {"first blank downwards", 4, 5, 0, 1, ' ', 3},
      {"the start itself counts", 2, 1, 1, 1, 'A', 2},
      {"count too short", 0, 2, 1, 1, 'A', -1},
      {"equal run to the end of the count", 5, 2, 1, 0, ' ', -1},
      {"equal run downwards to the end of the count", 1, 2, 0, 0, ' ', -1},
      {"no count", 2, 0, 1, 1, 'A', -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t* p = scan_bytes(bytes + c.start, c.count, c.forward, c.find, c.byte);
    if (c.found < 0) EXPECT_EQ(p, nullptr);
    else EXPECT_EQ(p, bytes + c.found);
  }
}

}  // namespace
}  // namespace screen
