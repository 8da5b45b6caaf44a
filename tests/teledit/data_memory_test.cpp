// The editor's data memory against the worst directories its loading rule lets in (all records
// but the largest below the limit), found by trying every mix of record lengths rather than by
// the formula the editor sizes its memory with.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "teledit/directory_store.h"

namespace teledit {
namespace {

// What an entry of `length` takes: its body and its node.
constexpr uint32_t entry_memory(int length) { return kNodeBytes + length - 1u; }

// The most memory entries of lengths 12..81 can take with all of them but the largest below
// `limit`. Without the largest, the records total at most limit - 1 bytes; most[c] is the most
// that records totalling at most c bytes take. The largest is at best the longest a reader
// accepts, which no other record exceeds.
uint32_t worst_directory_memory(uint16_t limit) {
  std::vector<uint32_t> most(limit, 0);
  for (uint32_t c = 1; c < limit; ++c) {
    most[c] = most[c - 1];
    for (int length = kMinRecordLength; length <= kMaxRecordLength && length <= static_cast<int>(c); ++length)
      most[c] = std::max(most[c], most[c - length] + entry_memory(length));
  }
  return most[limit - 1] + entry_memory(kMaxRecordLength);
}

TEST(DataMemory, HoldsTheWorstDirectoryEveryLimitLetsIn) {
  for (uint16_t limit : {1, 12, 13, 24, 25, 100, 1000, 40959}) {
    SCOPED_TRACE(limit);
    EXPECT_GE(most_entry_memory(limit), worst_directory_memory(limit));
  }
  EXPECT_EQ(most_entry_memory(kLargestLimit), worst_directory_memory(kLargestLimit)) << "sized for exactly the worst";
  // 3410 records of 12 bytes and 3 of 13 (40959 bytes), and one of 81: 3414 entries.
  EXPECT_EQ(worst_directory_memory(kLargestLimit), 40959u + 81u + 3414u * (kNodeBytes - 1u));
  EXPECT_EQ(worst_directory_memory(kLargestLimit), 61524u);
  EXPECT_EQ(kDataMemory, 61524u + kFormWorkMemory);
  EXPECT_EQ(kDataMemory, 65527u);
}

}  // namespace
}  // namespace teledit
