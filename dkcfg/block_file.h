// Finding the settings block in a program file by its signature, reading it into the work block,
// and writing the work block back in place.
#pragma once

#include <cstdint>
#include <functional>

#include "dkcfg/data_regions.h"

namespace dkcfg {

struct Dkcfg;

inline constexpr uint32_t kChunk = 1024;  // the search goes through the file in these, from its end
inline constexpr uint32_t kCarried = 6;   // bytes of the chunk after, searched with each chunk

// Reads `count` bytes at `offset`; false unless all of them could be read.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* out, uint32_t count)>;

// Where the signature is, searching 1024-byte chunks counted from the end of a file of `size`
// bytes: the chunk nearest the end that holds it, and in it the lowest offset; a chunk is
// searched with the first bytes of the one after it, so a signature across two chunks is found.
// A chunk that would begin before the file, or cannot be read, ends the search. 0 when none.
// `read` always reads into `area`, which holds kSearchArea bytes (the program's reader puts the
// bytes there straight from DOS); the forms without it bring their own. With `data_or_hole` the
// search reads nothing of the file's holes: zeros, where no signature lies.
inline constexpr uint32_t kChunksPerRead = 63;  // 64,512 bytes: one DOS read, within one segment
inline constexpr uint32_t kSearchArea = kChunksPerRead * kChunk + kCarried;
uint64_t search_signature(uint64_t size, const char* signature, const ReadAt& read, uint8_t* area,
                          const DataOrHole& data_or_hole = {});
uint64_t search_signature(uint64_t size, const char* signature, const ReadAt& read,
                          const DataOrHole& data_or_hole = {});

// The block's position in the named program file, its 365 bytes read into the work block; 0
// when the file does not open, holds no block or cannot be read. Reports as it fails. The whole
// file is searched, however large the host lets it be, so the position is 64 bits.
uint64_t locate_block(Dkcfg& d, const char* name);

// Writes the work block at `position`; 1 when all of it went in, else 0 after the error report.
int write_block(Dkcfg& d, const char* name, uint64_t position);

}  // namespace dkcfg
