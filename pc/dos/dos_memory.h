// DOS's memory: the arena of memory control blocks of DOS 2 and later (functions 48h, 49h, 4Ah),
// and under DOS 1 the one paragraph where free memory begins.
#pragma once

#include "pc/service_header.h"

#include <cstdint>

#include "pc/calls/dos_areas.h"
#include "pc/machine/address_map.h"
#include "pc/machine/regs.h"

namespace pc {

class Machine;

// A memory control block is the paragraph just before its block. The arena is a chain of them
// from kArenaStartSeg to the top of memory; the last one is marked 'Z'.
namespace mcb {
inline constexpr uint16_t kSignature = 0x00;  // 'M', or 'Z' for the last block
inline constexpr uint16_t kOwner = 0x01;      // prefix segment of the owner; 0: free
inline constexpr uint16_t kSize = 0x03;       // paragraphs of the block, without its control block
inline constexpr uint8_t kMiddle = 'M', kLast = 'Z';
}  // namespace mcb

enum class ArenaError : uint16_t {
  none = 0,
  destroyed = 7,  // the chain of control blocks is broken
  no_memory = 8,
  bad_block = 9,  // the segment is not a block of the arena
};

struct ArenaResult {
  ArenaError error = ArenaError::none;
  uint16_t value = 0;  // the block's segment; with no_memory the most paragraphs there are
};

// Power-on: one free block up to the top of memory, or DOS 1's free start at the arena's start.
void memory_reset(Machine& m);
// First paragraph past conventional memory.
uint16_t memory_top(const Machine& m);

// First fit, as DOS allocates. `owner` is the prefix segment the block is charged to.
ArenaResult arena_allocate(Machine& m, uint16_t paragraphs, uint16_t owner);
ArenaError arena_free(Machine& m, uint16_t segment);
// Grows or shrinks a block in place; with no_memory, value is the largest size it can have.
ArenaResult arena_resize(Machine& m, uint16_t segment, uint16_t paragraphs);
// The largest free block (value), after joining neighbouring free blocks.
ArenaResult arena_largest(Machine& m);
// Frees every block of an owner (the end of its process).
void arena_free_owned(Machine& m, uint16_t owner);
// Size in paragraphs of the block at `segment` as its control block says.
uint16_t arena_block_size(const Machine& m, uint16_t segment);

}  // namespace pc
