// The text window: one chunk of the mounted text volume at a time, loaded forward where the last
// chunk ended and backward with an overlap, and the searches that move through it.
#pragma once

#include <cstdint>

#include "pageman/viewer.h"

namespace pageman {

inline constexpr uint32_t kBackwardStep = 8192;  // backward loads overlap by 2048 bytes

// End of the loaded text: the chunk's bytes without the volume's end mark.
uint16_t loaded_end(const Viewer& v);
uint8_t chunk_byte(const Viewer& v, uint16_t offset);
uint32_t position_of(const Viewer& v, uint16_t offset);

void load_chunk(Viewer& v, uint32_t position);
void load_next_chunk(Viewer& v);
void load_previous_chunk(Viewer& v);

// Offset of the first `value` at or after `offset`, loading following chunks as needed; when
// the volume ends first, the offset just past the loaded text.
uint16_t scan_forward(Viewer& v, uint16_t offset, uint8_t value);

struct BackwardScan {
  bool found;
  uint16_t offset;  // of the byte found; 0 (the volume's first byte) when there is none
};
// The first `value` at or before `offset` (which may lie up to two bytes before the chunk),
// loading earlier chunks as needed.
BackwardScan scan_backward(Viewer& v, int offset, uint8_t value);

// Start of the heading line that holds the first '~' at or after `offset`.
uint16_t find_heading(Viewer& v, uint16_t offset);

}  // namespace pageman
