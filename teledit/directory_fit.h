// Whether the editor opens a directory whole: the one rule by which the companion tools check
// what they would write as TEL.DAT, so that they never leave a directory the editor refuses or
// cuts short.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "teledit/directory_list.h"

namespace teledit {

enum class Fit {
  whole,       // the editor loads every record
  bad_length,  // a record length outside 12..81: the editor stops with its data error
  past_limit,  // a record past the limit (next_record): the editor says it is too large
  cut_short,   // the last record is cut short: the editor drops it without a word
};

// How the editor opens a directory of these bytes, as TEL.DAT holds them. Its data memory holds
// whatever its largest limit lets in, so the records and the limit decide (as loading does,
// next_record).
Fit editor_fit(std::span<const uint8_t> bytes);

// The bytes of the list as a directory file holds them: each entry's length byte and body.
std::vector<uint8_t> directory_bytes(const DirectoryList& list);

}  // namespace teledit
