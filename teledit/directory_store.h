// The editor's side of the directory: its limit, loading and saving TEL.DAT, and moving a
// record between the list and the edit buffers.
#pragma once

#include <algorithm>
#include <cstdint>

#include "teledit/directory_list.h"
#include "teledit/record.h"

namespace teledit {

struct Editor;

inline constexpr uint16_t kLargestLimit = 40960;

// The limit from the free data memory F: F - F/20 - 10000, kept within 0..40960.
constexpr uint16_t directory_limit(uint32_t free_bytes) {
  auto f = static_cast<int32_t>(std::min<uint32_t>(free_bytes, 0xFFFF));
  int32_t limit = f - f / 20 - 10000;
  return static_cast<uint16_t>(std::clamp<int32_t>(limit, 0, kLargestLimit));
}

// The most data memory the entries can take under `limit`. A directory is let in (loaded or
// grown on the record screen) while all its records but its largest stay below the limit, so the
// most entries are records of the shortest length a reader accepts up to one byte below the
// limit, and one of the longest besides, anywhere among them; each entry takes its record and its
// node.
constexpr uint32_t most_entry_memory(uint16_t limit) {
  uint32_t below = limit > 0 ? limit - 1u : 0u;
  uint32_t entries_below = below / kMinRecordLength;
  return below + entries_below * (kNodeBytes - 1u) + kNodeBytes + kMaxRecordLength - 1u;
}

// What the form editor takes while a form is edited: a line and a map of a byte per cell of the
// 25 x 80 screen, and three bytes more.
inline constexpr uint32_t kFormWorkMemory = 2u * 25u * 80u + 3u;

// The free data memory the editor starts with: what the most entries of the largest limit take,
// and the form being edited. A directory that the limit lets in never runs it out, however short
// its records are.
inline constexpr uint32_t kDataMemory = most_entry_memory(kLargestLimit) + kFormWorkMemory;
static_assert(kDataMemory <= 0xFFFF, "the data memory lies within one 64 KiB data segment");
static_assert(directory_limit(kDataMemory) == kLargestLimit, "the memory gives the largest limit");

// Start-up: reads TEL.DAT; a damaged or too large file ends the program through fatal_error.
void load_directory(Editor& e);
// Writes the directory (not an empty one) and brings the resident copy up to date; sets
// message_line and, on success, clears the changed flag.
void save_directory(Editor& e);

// Fills the edit buffers from the current entry (existing) or for a new record named search_name.
void unpack_record(Editor& e, bool existing);
// Builds the record from the edit buffers into the current entry, or a new one at its place.
void store_record(Editor& e);
void delete_record(Editor& e);

}  // namespace teledit
