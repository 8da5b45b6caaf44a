// Byte scanning.
#include "screen/memory_ops.h"

namespace screen {

const uint8_t* scan_bytes(const uint8_t* start, int count, int forward, int find, int byte) {
  const auto wanted = static_cast<uint8_t>(byte);
  for (int i = 0; i < count; ++i) {
    const uint8_t* p = forward ? start + i : start - i;
    if ((*p == wanted) == (find != 0)) return p;
  }
  return nullptr;
}

}  // namespace screen
