// The directory in memory: a doubly linked list of records in directory order, the insertion
// order of new records, and the size accounting. Shared by the editor and its companion tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "screen/heap.h"
#include "teledit/record.h"

namespace teledit {

// One record in memory: its length byte and a body of length - 1 bytes (the record from offset 1).
struct DirNode {
  uint8_t length = 0;
  DirNode* prev = nullptr;
  DirNode* next = nullptr;
  screen::HeapShare memory;  // what the node and its body take of the program's data memory
  uint8_t body[kMaxRecordLength - 1] = {};  // the first length - 1 bytes are the record's
  uint16_t body_size() const { return static_cast<uint16_t>(length - 1); }
};

// What a node takes of the data memory, besides its body: the length byte and three pointers of
// a program with 16-bit pointers.
inline constexpr uint16_t kNodeBytes = 7;

// Takes a share of the data memory for an entry; the editor's ends the program when it fails.
using Allocate = std::function<screen::HeapShare(uint16_t bytes)>;

// -1, 0 or 1: the entry's last name against the first n bytes of `key`, as signed bytes; 0 when
// the entry's name begins with the key (a shorter name never matches).
int compare_name(const DirNode& entry, const char* key, int n);
// -1, 0 or 1: the entry's two initials against k[0], k[1], as signed bytes.
int compare_initials(const DirNode& entry, const char* k);

class DirectoryList {
 public:
  explicit DirectoryList(Allocate allocate) : allocate_(std::move(allocate)) {}
  DirectoryList(const DirectoryList&) = delete;
  DirectoryList& operator=(const DirectoryList&) = delete;

  DirNode* head() const { return head_; }
  DirNode* tail() const { return tail_; }
  // The sum of the record lengths of all entries.
  uint16_t size() const { return size_; }
  bool empty() const { return head_ == nullptr; }

  // An entry is 1 to kMaxRecordLength long, and its body starts zero-filled.
  // A new entry of `length` behind the tail (loading keeps the file's order).
  DirNode* append(uint8_t length);
  // A new entry of `length` at the place of a record with this last name (n bytes) and these
  // initials: in front of the first entry of its name group with greater initials, behind
  // equal ones.
  DirNode* insert(uint8_t length, const char* name, int n, const char* initials);
  // A new body of `length` - 1 bytes (contents not kept) and the size accounted anew.
  void resize(DirNode* entry, uint8_t length);
  void remove(DirNode* entry);

 private:
  DirNode* make_node(uint8_t length);
  void link_before(DirNode* node, DirNode* at);  // at null: behind the tail
  // The nodes live in blocks taken from the host a few dozen at a time; a removed node goes on
  // a free list and is used again, so loading a directory makes a handful of host allocations.
  DirNode* take_node();
  void give_back(DirNode* node);

  static constexpr std::size_t kBlockNodes = 64;

  Allocate allocate_;
  DirNode* head_ = nullptr;
  DirNode* tail_ = nullptr;
  uint16_t size_ = 0;
  std::vector<std::unique_ptr<DirNode[]>> blocks_;
  std::size_t handed_out_ = kBlockNodes;  // nodes of the newest block in use or given back
  DirNode* free_ = nullptr;               // nodes given back, linked through next
};

}  // namespace teledit
