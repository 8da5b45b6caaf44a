// The directory list: ordering primitives, insertion point, linking and size accounting.
#include "teledit/directory_list.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace teledit {

namespace {
int signed_compare(uint8_t a, uint8_t b) {
  auto sa = static_cast<int8_t>(a), sb = static_cast<int8_t>(b);
  return sa > sb ? 1 : sa < sb ? -1 : 0;
}
}  // namespace

int compare_name(const DirNode& entry, const char* key, int n) {
  const uint8_t* body = entry.body;
  int nl = body[0];
  // A damaged length never reads past the body.
  if (nl > entry.body_size() - 1) nl = entry.body_size() - 1;
  int m = nl < n ? nl : n;
  for (int i = 0; i < m; ++i) {
    int c = signed_compare(body[1 + i], static_cast<uint8_t>(key[i]));
    if (c) return c;
  }
  return nl >= n ? 0 : -1;
}

int compare_initials(const DirNode& entry, const char* k) {
  const uint8_t* body = entry.body;
  int nl = body[0];
  for (int i = 0; i < 2; ++i) {
    std::size_t at = 1u + static_cast<std::size_t>(nl) + static_cast<std::size_t>(i);
    uint8_t mine = at < entry.body_size() ? body[at] : 0;
    int c = signed_compare(mine, static_cast<uint8_t>(k[i]));
    if (c) return c;
  }
  return 0;
}

namespace {
// What an entry of `length` takes of the data memory. One share for the node and its body can be
// had exactly when the node's bytes and then the body's could be had one after the other, and it
// leaves as much free.
uint16_t entry_bytes(uint8_t length) {
  if (length < 1 || length > kMaxRecordLength) throw std::length_error("directory entry of a bad length");
  return static_cast<uint16_t>(kNodeBytes + length - 1);
}
}  // namespace

DirNode* DirectoryList::take_node() {
  if (DirNode* node = free_) {
    free_ = std::exchange(node->next, nullptr);
    return node;
  }
  if (handed_out_ == kBlockNodes) {
    blocks_.push_back(std::make_unique<DirNode[]>(kBlockNodes));
    handed_out_ = 0;
  }
  return &blocks_.back()[handed_out_++];
}

void DirectoryList::give_back(DirNode* node) {
  *node = DirNode{};  // its memory counted free, its body cleared for the next entry
  node->next = std::exchange(free_, node);
}

DirNode* DirectoryList::make_node(uint8_t length) {
  screen::HeapShare memory = allocate_(entry_bytes(length));
  DirNode* node = take_node();
  node->memory = std::move(memory);
  node->length = length;
  return node;
}

void DirectoryList::link_before(DirNode* node, DirNode* at) {
  node->next = at;
  node->prev = at ? at->prev : tail_;
  (node->prev ? node->prev->next : head_) = node;
  (at ? at->prev : tail_) = node;
  size_ = static_cast<uint16_t>(size_ + node->length);
}

DirNode* DirectoryList::append(uint8_t length) {
  DirNode* node = make_node(length);
  link_before(node, nullptr);
  return node;
}

DirNode* DirectoryList::insert(uint8_t length, const char* name, int n, const char* initials) {
  DirNode* at = head_;
  while (at && compare_name(*at, name, n) == -1) at = at->next;
  if (at && compare_name(*at, name, n) == 0) {
    // Within the name group (prefix matches count): before greater initials, behind equal ones.
    while (compare_initials(*at, initials) != 1) {
      if (at->next && compare_name(*at->next, name, n) == 0) {
        at = at->next;
      } else {
        at = at->next;  // behind this entry: before its successor
        break;
      }
    }
  }
  DirNode* node = make_node(length);
  link_before(node, at);
  return node;
}

void DirectoryList::resize(DirNode* entry, uint8_t length) {
  uint16_t bytes = entry_bytes(length);
  size_ = static_cast<uint16_t>(size_ - entry->length);
  entry->memory = screen::HeapShare{};
  entry->memory = allocate_(bytes);
  std::memset(entry->body, 0, sizeof entry->body);
  entry->length = length;
  size_ = static_cast<uint16_t>(size_ + length);
}

void DirectoryList::remove(DirNode* entry) {
  (entry->prev ? entry->prev->next : head_) = entry->next;
  (entry->next ? entry->next->prev : tail_) = entry->prev;
  size_ = static_cast<uint16_t>(size_ - entry->length);
  give_back(entry);
}

}  // namespace teledit
