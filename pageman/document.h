// The document's files as DOS file control blocks: NAME.CON, NAME.QTx and NAME.LUT, opened in
// the current directory of the default drive and read with random block reads of 1-byte records.
// Also the reading of the contents and the lookup table at start-up, and access to both.
#pragma once

#include <cstdint>
#include <string_view>

#include "pageman/viewer.h"

namespace pageman {

inline constexpr std::size_t kNameFieldSize = 8;

// Makes the three descriptors in the machine's memory, each naming `base_name` (at most 8
// characters, copied as typed) with its extension; the text volume starts as volume A.
void make_descriptors(Viewer& v, std::string_view base_name);

// Opens a descriptor and sets its record size to 1; false when DOS cannot open the file.
bool open_descriptor(Viewer& v, pc::FarPtr fcb);
// Opens a descriptor, asking for the file after every failure until it can be opened.
void open_with_prompt(Viewer& v, pc::FarPtr fcb);
void close_descriptor(Viewer& v, pc::FarPtr fcb);
// The third letter of the text volume's extension.
void set_volume_extension(Viewer& v, uint8_t letter);

// Reads up to `count` bytes from `position` into `buffer`; returns the bytes read.
uint16_t read_block(Viewer& v, pc::FarPtr fcb, pc::FarPtr buffer, uint32_t position, uint16_t count);

// Start-up reads: the start of NAME.CON and of NAME.LUT into their buffers.
void read_contents(Viewer& v);
void read_lookup_table(Viewer& v);

uint8_t contents_byte(const Viewer& v, uint16_t offset);

struct LookupEntry {
  uint8_t letter;     // volume letter, 'A' for the first volume
  uint32_t position;  // of the topic's heading line in that volume
};
LookupEntry lookup_entry(const Viewer& v, uint16_t index);
uint16_t last_entry(const Viewer& v);

}  // namespace pageman
