// The program's data memory and the checked allocation: blocks are counted against what is free
// and given back, and memory that cannot be had ends the program with "ALLOC" and exit code 7.
#include <gtest/gtest.h>

#include "screen/form.h"
#include "screen/heap.h"
#include "screen_rig.h"

namespace screen {
namespace {

using namespace testing;

TEST(Heap, BlocksAreZeroFilledCountedAndGivenBack) {
  Heap heap(1000);
  {
    HeapBlock a = heap.allocate(600);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.size(), 600);
    EXPECT_EQ(a.data()[0], 0);
    EXPECT_EQ(a.data()[599], 0);
    EXPECT_EQ(heap.free_bytes(), 400u);
    EXPECT_FALSE(heap.allocate(401));
    HeapBlock b = heap.allocate(400);
    EXPECT_TRUE(b);
    EXPECT_EQ(heap.free_bytes(), 0u);
    HeapBlock moved = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(heap.free_bytes(), 0u);
    moved = HeapBlock();  // giving a block up returns its bytes
    EXPECT_EQ(heap.free_bytes(), 600u);
  }
  EXPECT_EQ(heap.free_bytes(), 1000u);
  EXPECT_TRUE(heap.allocate(0));
}

// Blocks small enough to be kept inside the block itself behave as any other: zero-filled,
// counted, and their bytes go with them when they are moved.
TEST(Heap, SmallBlocksKeepTheirBytesWhenMoved) {
  Heap heap(100);
  for (uint16_t size : {1, 7, 8, 9}) {
    HeapBlock a = heap.allocate(size);
    ASSERT_TRUE(a);
    for (uint16_t i = 0; i < size; ++i) EXPECT_EQ(a.data()[i], 0) << size;
    for (uint16_t i = 0; i < size; ++i) a.data()[i] = static_cast<uint8_t>(i + 1);
    HeapBlock b(std::move(a));
    HeapBlock c;
    c = std::move(b);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_FALSE(b);
    ASSERT_TRUE(c);
    EXPECT_EQ(heap.free_bytes(), 100u - size);
    for (uint16_t i = 0; i < size; ++i) EXPECT_EQ(c.data()[i], i + 1) << size;
  }
  EXPECT_EQ(heap.free_bytes(), 100u);
}

TEST(CheckedAlloc, MemoryThatCannotBeHadEndsTheProgramWithAlloc) {
  Rig r;
  r.pc.redirect(1);
  r.s.heap.set_free_bytes(10);
  bool returned = false;
  int code = r.pc.run([&](pc::Machine&) {
    HeapBlock first = checked_alloc(r.s, 8);
    HeapBlock second = checked_alloc(r.s, 8);
    returned = true;
    return 0;
  });
  EXPECT_EQ(code, 7);
  EXPECT_FALSE(returned);
  EXPECT_EQ(r.pc.stream(1), "ALLOC");
}

TEST(CheckedAlloc, EditFormTakesItsWorkAreasAndGivesThemBack) {
  Rig r;
  Form f;
  f.field(0x05, 1, 1, 5);
  uint32_t before = r.s.heap.free_bytes();
  r.pc.key(pc::keys::kEsc);
  edit_form(r.s, f.first());
  EXPECT_EQ(r.s.heap.free_bytes(), before);

  // The line buffer (2002 bytes) fits, the cell map (2001 more) does not.
  r.pc.redirect(1);
  r.s.heap.set_free_bytes(3000);
  int code = r.pc.run([&](pc::Machine&) { return edit_form(r.s, f.first()); });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(r.pc.stream(1), "ALLOC");
  EXPECT_EQ(r.s.heap.free_bytes(), 3000u);
}

}  // namespace
}  // namespace screen
