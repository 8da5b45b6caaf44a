// The memory arena: walking, joining, splitting and charging memory control blocks, and the
// memory functions of interrupt 21h.
#include "pc/dos/dos_memory.h"

#include <algorithm>

#include "pc/dos/dos_functions.h"
#include "pc/dos/installed_dos.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// Owner DOS gives to memory it takes for itself (a block allocated with no process running).
constexpr uint16_t kDosOwner = 0x0008;
constexpr uint16_t kMostKb = 640;

struct Block {
  uint16_t mcb = 0;
  uint8_t signature = 0;
  uint16_t owner = 0;
  uint16_t size = 0;
  uint16_t segment() const { return static_cast<uint16_t>(mcb + 1); }
  uint32_t next() const { return uint32_t{mcb} + 1 + size; }
  bool last() const { return signature == mcb::kLast; }
  bool free() const { return owner == 0; }
};

bool read_block(const Machine& m, uint32_t at, Block& b) {
  if (at >= memory_top(m)) return false;
  auto seg = static_cast<uint16_t>(at);
  const Memory& mem = m.mem();
  b.mcb = seg;
  b.signature = mem.read8({seg, mcb::kSignature});
  b.owner = mem.read16({seg, mcb::kOwner});
  b.size = mem.read16({seg, mcb::kSize});
  if (b.signature != mcb::kMiddle && b.signature != mcb::kLast) return false;
  return b.last() ? b.next() <= memory_top(m) : b.next() < memory_top(m);
}

void write_block(Machine& m, const Block& b) {
  Memory& mem = m.mem();
  mem.write8({b.mcb, mcb::kSignature}, b.signature);
  mem.write16({b.mcb, mcb::kOwner}, b.owner);
  mem.write16({b.mcb, mcb::kSize}, b.size);
}

// Joins the free blocks that follow a free block into it, as DOS does whenever it walks past.
bool join_free_after(Machine& m, Block& b) {
  while (b.free() && !b.last()) {
    Block next;
    if (!read_block(m, b.next(), next)) return false;
    if (!next.free()) break;
    b.size = static_cast<uint16_t>(b.size + 1 + next.size);
    b.signature = next.signature;
    write_block(m, b);
  }
  return true;
}

// Calls `visit` for each block from the start of the arena until it returns true or the chain
// ends; free neighbours are joined on the way.
template <typename Visit>
ArenaError walk(Machine& m, Visit visit) {
  uint32_t at = kArenaStartSeg;
  for (;;) {
    Block b;
    if (!read_block(m, at, b) || !join_free_after(m, b)) return ArenaError::destroyed;
    if (visit(b) || b.last()) return ArenaError::none;
    at = b.next();
  }
}

// Finds the block whose data begins at `segment`.
ArenaError find_block(Machine& m, uint16_t segment, Block& found) {
  bool hit = false;
  ArenaError e = walk(m, [&](Block& b) {
    if (b.segment() != segment) return false;
    found = b;
    hit = true;
    return true;
  });
  if (e != ArenaError::none) return e;
  return hit ? ArenaError::none : ArenaError::bad_block;
}

// Cuts `b` to `paragraphs` and makes the rest a free block of its own (joined with a free one
// after it). `b` must be larger than `paragraphs`.
void split(Machine& m, Block& b, uint16_t paragraphs) {
  Block rest;
  rest.mcb = static_cast<uint16_t>(b.mcb + 1 + paragraphs);
  rest.signature = b.signature;
  rest.owner = 0;
  rest.size = static_cast<uint16_t>(b.size - paragraphs - 1);
  b.size = paragraphs;
  b.signature = mcb::kMiddle;
  write_block(m, b);
  write_block(m, rest);
  join_free_after(m, rest);
}

void set_result(Regs& r, ArenaResult a) {
  if (a.error == ArenaError::none) {
    r.ax = a.value;
    r.set_carry(false);
    return;
  }
  r.ax = static_cast<uint16_t>(a.error);
  if (a.error == ArenaError::no_memory) r.bx = a.value;
  r.set_carry(true);
}

}  // namespace

uint16_t memory_top(const Machine& m) { return static_cast<uint16_t>(std::min(m.config().memory_kb, kMostKb) * 64u); }

void memory_reset(Machine& m) {
  if (dos_state(m).major < 2) {
    m.mem().write16(kDos1FreeStart, kArenaStartSeg);
    return;
  }
  write_block(m, {kArenaStartSeg, mcb::kLast, 0, static_cast<uint16_t>(memory_top(m) - kArenaStartSeg - 1)});
}

ArenaResult arena_allocate(Machine& m, uint16_t paragraphs, uint16_t owner) {
  ArenaResult out{ArenaError::no_memory, 0};
  ArenaError e = walk(m, [&](Block& b) {
    if (!b.free()) return false;
    if (b.size < paragraphs) {
      out.value = std::max(out.value, b.size);
      return false;
    }
    if (b.size > paragraphs) split(m, b, paragraphs);
    b.owner = owner;
    write_block(m, b);
    out = {ArenaError::none, b.segment()};
    return true;
  });
  if (e != ArenaError::none) return {e, 0};
  return out;
}

ArenaError arena_free(Machine& m, uint16_t segment) {
  Block b;
  if (ArenaError e = find_block(m, segment, b); e != ArenaError::none) return e;
  b.owner = 0;
  write_block(m, b);
  return join_free_after(m, b) ? ArenaError::none : ArenaError::destroyed;
}

ArenaResult arena_resize(Machine& m, uint16_t segment, uint16_t paragraphs) {
  Block b;
  if (ArenaError e = find_block(m, segment, b); e != ArenaError::none) return {e, 0};
  uint32_t room = b.size;
  Block next;
  if (!b.last()) {
    if (!read_block(m, b.next(), next) || !join_free_after(m, next)) return {ArenaError::destroyed, 0};
    if (next.free()) room += 1u + next.size;
  }
  if (paragraphs > room) return {ArenaError::no_memory, static_cast<uint16_t>(room)};
  if (room > b.size) {  // take the free block that follows, then give back what is not wanted
    b.size = static_cast<uint16_t>(room);
    b.signature = next.signature;
  }
  if (paragraphs < b.size) split(m, b, paragraphs);
  write_block(m, b);
  return {ArenaError::none, segment};
}

ArenaResult arena_largest(Machine& m) {
  uint16_t largest = 0;
  ArenaError e = walk(m, [&](Block& b) {
    if (b.free()) largest = std::max(largest, b.size);
    return false;
  });
  return {e, largest};
}

void arena_free_owned(Machine& m, uint16_t owner) {
  walk(m, [&](Block& b) {
    if (b.owner == owner) {
      b.owner = 0;
      write_block(m, b);
      join_free_after(m, b);
    }
    return false;
  });
}

uint16_t arena_block_size(const Machine& m, uint16_t segment) {
  return m.mem().read16({static_cast<uint16_t>(segment - 1), mcb::kSize});
}

namespace int21 {

void allocate_memory(Machine& m, Regs& r) {
  uint16_t owner = dos_state(m).current_psp ? dos_state(m).current_psp : kDosOwner;
  set_result(r, arena_allocate(m, r.bx, owner));
}

void free_memory(Machine& m, Regs& r) { set_result(r, {arena_free(m, r.es), r.ax}); }

void resize_memory(Machine& m, Regs& r) { set_result(r, arena_resize(m, r.es, r.bx)); }

}  // namespace int21

}  // namespace pc
