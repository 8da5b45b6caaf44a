// Byte scanning over program memory.
#pragma once

#include <cstdint>

namespace screen {

// Examines up to `count` bytes from `start`, upwards when `forward` is nonzero, downwards when it
// is 0; with `find` nonzero stops at the first byte equal to `byte`, with `find` 0 at the first
// byte different from it. That byte's address, or null when none of them qualifies.
const uint8_t* scan_bytes(const uint8_t* start, int count, int forward, int find, int byte);

}  // namespace screen
