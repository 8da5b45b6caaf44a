// The directory list: ordering primitives, insertion point, linking and size accounting.
#include "teledit/directory_list.h"

#include <utility>

namespace teledit {

namespace {
int signed_compare(uint8_t a, uint8_t b) {
  auto sa = static_cast<int8_t>(a), sb = static_cast<int8_t>(b);
  return sa > sb ? 1 : sa < sb ? -1 : 0;
}
}  // namespace

int compare_name(const DirNode& entry, const char* key, int n) {
  const uint8_t* body = entry.body.data();
  int nl = body[0];
  // A damaged length never reads past the body.
  if (nl > entry.body.size() - 1) nl = entry.body.size() - 1;
  int m = nl < n ? nl : n;
  for (int i = 0; i < m; ++i) {
    int c = signed_compare(body[1 + i], static_cast<uint8_t>(key[i]));
    if (c) return c;
  }
  return nl >= n ? 0 : -1;
}

int compare_initials(const DirNode& entry, const char* k) {
  const uint8_t* body = entry.body.data();
  int nl = body[0];
  for (int i = 0; i < 2; ++i) {
    std::size_t at = 1u + static_cast<std::size_t>(nl) + static_cast<std::size_t>(i);
    uint8_t mine = at < entry.body.size() ? body[at] : 0;
    int c = signed_compare(mine, static_cast<uint8_t>(k[i]));
    if (c) return c;
  }
  return 0;
}

DirectoryList::~DirectoryList() {
  for (DirNode* n = head_; n;) delete std::exchange(n, n->next);
}

DirNode* DirectoryList::make_node(uint8_t length) {
  auto* node = new DirNode;
  node->node_memory = allocate_(kNodeBytes);
  node->body = allocate_(static_cast<uint16_t>(length - 1));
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
  size_ = static_cast<uint16_t>(size_ - entry->length);
  entry->body = screen::HeapBlock{};
  entry->body = allocate_(static_cast<uint16_t>(length - 1));
  entry->length = length;
  size_ = static_cast<uint16_t>(size_ + length);
}

void DirectoryList::remove(DirNode* entry) {
  (entry->prev ? entry->prev->next : head_) = entry->next;
  (entry->next ? entry->next->prev : tail_) = entry->prev;
  size_ = static_cast<uint16_t>(size_ - entry->length);
  delete entry;
}

}  // namespace teledit
