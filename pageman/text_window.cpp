// The text window of the mounted volume and the searches through it.
#include "pageman/text_window.h"

#include <algorithm>

#include "pageman/document.h"

namespace pageman {

uint16_t loaded_end(const Viewer& v) {
  const TextWindow& t = v.text;
  return t.at_volume_end && t.chunk_count > 0 ? static_cast<uint16_t>(t.chunk_count - 1) : t.chunk_count;
}

uint8_t chunk_byte(const Viewer& v, uint16_t offset) { return v.m.mem().read8(v.text.chunk.plus(offset)); }

uint32_t position_of(const Viewer& v, uint16_t offset) { return v.text.chunk_start + offset; }

void load_chunk(Viewer& v, uint32_t position) {
  TextWindow& t = v.text;
  position &= kPositionLimit - 1;
  // Positions are 24-bit: a longer file counts as ending there, so every search ends.
  auto ask = static_cast<uint16_t>(std::min<uint32_t>(kChunkSize, kPositionLimit - position));
  t.chunk_count = read_block(v, v.doc.volume_fcb, t.chunk, position, ask);
  t.chunk_start = position;
  t.at_volume_end = t.chunk_count < kChunkSize;
  t.at_volume_start = false;
  ++t.loads;
}

void load_next_chunk(Viewer& v) {
  if (v.text.at_volume_end) return;
  load_chunk(v, v.text.chunk_start + v.text.chunk_count);
}

void load_previous_chunk(Viewer& v) {
  TextWindow& t = v.text;
  if (t.at_volume_start || t.chunk_start == 0) return;
  bool cut = t.chunk_start < kBackwardStep;
  load_chunk(v, cut ? 0 : t.chunk_start - kBackwardStep);
  t.at_volume_start = cut;
}

uint16_t scan_forward(Viewer& v, uint16_t offset, uint8_t value) {
  for (;;) {
    uint16_t end = loaded_end(v);
    for (; offset < end; ++offset)
      if (chunk_byte(v, offset) == value) return offset;
    if (v.text.at_volume_end) return end;
    // Go on with the byte that follows the chunk: the first byte of the next one.
    auto past = static_cast<uint16_t>(offset - v.text.chunk_count);
    load_next_chunk(v);
    offset = past;
  }
}

BackwardScan scan_backward(Viewer& v, int offset, uint8_t value) {
  // The end mark and anything past the text are not text.
  offset = std::min(offset, loaded_end(v) - 1);
  for (;;) {
    for (; offset >= 0; --offset)
      if (chunk_byte(v, static_cast<uint16_t>(offset)) == value) return {true, static_cast<uint16_t>(offset)};
    if (v.text.at_volume_start || v.text.chunk_start == 0) return {false, 0};
    uint32_t old_start = v.text.chunk_start;
    load_previous_chunk(v);
    offset += static_cast<int>(old_start - v.text.chunk_start);
  }
}

uint16_t find_heading(Viewer& v, uint16_t offset) {
  uint16_t tilde = scan_forward(v, offset, '~');
  BackwardScan lf = scan_backward(v, tilde, '\n');
  return lf.found ? static_cast<uint16_t>(lf.offset + 1) : 0;
}

}  // namespace pageman
