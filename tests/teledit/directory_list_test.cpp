// The directory list's memory: what every entry takes of the data memory as it is added, resized
// and removed, bodies that start zero-filled, and nodes of removed entries used again.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "teledit/directory_list.h"

namespace teledit {
namespace {

constexpr uint32_t kFree = 20000;

// An entry of length L takes its 7 node bytes and its L - 1 body bytes.
uint32_t taken(const std::vector<uint8_t>& lengths) {
  uint32_t sum = 0;
  for (uint8_t l : lengths) sum += kNodeBytes + l - 1u;
  return sum;
}

bool zero_filled(const DirNode* n) {
  for (uint16_t i = 0; i < n->body_size(); ++i)
    if (n->body[i]) return false;
  return true;
}

TEST(DirectoryList, EntriesTakeTheirNodeAndBodyBytesUntilTheyGo) {
  screen::Heap heap(kFree);
  {
    DirectoryList list([&heap](uint16_t n) { return heap.share(n); });
    DirNode* a = list.append(81);
    DirNode* b = list.insert(12, "B", 1, "  ");
    DirNode* c = list.append(40);
    EXPECT_EQ(heap.free_bytes(), kFree - taken({81, 12, 40}));
    EXPECT_EQ(list.size(), 81 + 12 + 40);
    for (const DirNode* n : {a, b, c}) EXPECT_TRUE(zero_filled(n));

    std::memset(c->body, 'x', c->body_size());
    list.resize(c, 60);
    EXPECT_EQ(heap.free_bytes(), kFree - taken({81, 12, 60}));
    EXPECT_EQ(list.size(), 81 + 12 + 60);
    EXPECT_TRUE(zero_filled(c)) << "a resized body starts anew";

    std::memset(a->body, 'y', a->body_size());
    list.remove(a);
    EXPECT_EQ(heap.free_bytes(), kFree - taken({12, 60}));
    DirNode* d = list.append(81);
    EXPECT_EQ(d, a) << "the removed entry's node is used again";
    EXPECT_TRUE(zero_filled(d));
    EXPECT_EQ(heap.free_bytes(), kFree - taken({12, 60, 81}));
  }
  EXPECT_EQ(heap.free_bytes(), kFree) << "the list gives everything back when it goes";
}

// Hundreds of entries, more than one block of nodes: every node is a different one, the list
// keeps its order, and removed ones come back before any new node is made.
TEST(DirectoryList, NodesOfRemovedEntriesAreUsedAgain) {
  screen::Heap heap(0x20000);
  DirectoryList list([&heap](uint16_t n) { return heap.share(n); });
  std::vector<DirNode*> nodes;
  for (int i = 0; i < 300; ++i) {
    nodes.push_back(list.append(20));
    std::memcpy(nodes.back()->body, &i, sizeof i);
  }
  EXPECT_EQ(std::set<DirNode*>(nodes.begin(), nodes.end()).size(), nodes.size());
  std::set<DirNode*> removed;
  for (int i = 0; i < 300; i += 3) {
    list.remove(nodes[i]);
    removed.insert(nodes[i]);
  }
  std::set<DirNode*> again;
  for (std::size_t i = 0; i < removed.size(); ++i) again.insert(list.append(20));
  EXPECT_EQ(again, removed);
  int count = 0, previous = -1;
  for (const DirNode* n = list.head(); n && count < 200; n = n->next, ++count) {
    int i = 0;
    std::memcpy(&i, n->body, sizeof i);
    EXPECT_GT(i, previous) << "the entries kept are in their order";
    EXPECT_NE(i % 3, 0) << "a removed entry is no longer in the list";
    previous = i;
  }
  EXPECT_EQ(list.size(), 300 * 20);
  EXPECT_EQ(heap.free_bytes(), 0x20000 - 300 * taken({20}));
}

TEST(DirectoryList, ALengthTheListCannotHoldIsRefused) {
  screen::Heap heap(kFree);
  DirectoryList list([&heap](uint16_t n) { return heap.share(n); });
  EXPECT_THROW(list.append(0), std::length_error);
  EXPECT_THROW(list.append(kMaxRecordLength + 1), std::length_error);
  DirNode* n = list.append(kMaxRecordLength);
  EXPECT_THROW(list.resize(n, kMaxRecordLength + 1), std::length_error);
  EXPECT_EQ(heap.free_bytes(), kFree - taken({kMaxRecordLength}));
  EXPECT_EQ(list.size(), kMaxRecordLength);
}

}  // namespace
}  // namespace teledit
