// The editor's side of the directory: its limit, loading and saving TEL.DAT, and moving a
// record between the list and the edit buffers.
#pragma once

#include <cstdint>

namespace teledit {

struct Editor;

// The limit from the free data memory F: F - F/20 - 10000, kept within 0..40960.
uint16_t directory_limit(uint32_t free_bytes);
inline constexpr uint16_t kLargestLimit = 40960;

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
