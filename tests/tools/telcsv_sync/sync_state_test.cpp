// The state file: what is written reads back the same, whatever bytes a record holds; a text
// that is not ours or is damaged is refused, not read as an empty state.
#include "tools/telcsv/sync_state.h"

#include <gtest/gtest.h>

namespace telcsv::test {
namespace {

TEST(SyncState, ReadsBackWhatItWrote) {
  SyncState state{"/home/ann/contacts",
                  {{"a.vcf", 0x0123456789abcdefull, std::string("\x05" "BAKER\0\t\n\xFF", 10)}, {"b c.vcf", 0, "x"}},
                  {{"e-mail only.vcf", 0xfedcba9876543210ull}}};
  std::string text = state_text(state);
  EXPECT_TRUE(text.starts_with("desk-tel-sync 1\nfolder\t/home/ann/contacts\ncard\ta.vcf\t0123456789abcdef\t0542414b"))
      << text;
  SyncState back;
  ASSERT_TRUE(read_state(text, back));
  EXPECT_EQ(back, state);
  ASSERT_TRUE(read_state(state_text({"/f", {}}), back));
  EXPECT_TRUE(back.pairs.empty());
}

TEST(SyncState, RefusesTextsThatAreNotAWholeState) {
  for (const char* text : {"", "desk-tel-sync 2\nfolder\t/f\n", "desk-tel-sync 1\n", "desk-tel-sync 1\nfolder\t\n",
                           "desk-tel-sync 1\nfolder\t/f\ncard\ta.vcf\t0123\t41\n",
                           "desk-tel-sync 1\nfolder\t/f\ncard\ta.vcf\t0123456789abcdeg\t41\n",
                           "desk-tel-sync 1\nfolder\t/f\ncard\ta.vcf\t0123456789abcdef\t4\n",
                           "desk-tel-sync 1\nfolder\t/f\ncard\ta.vcf\t0123456789abcdef\t\n",
                           "desk-tel-sync 1\nfolder\t/f\ncard\t\t0123456789abcdef\t41\n",
                           "desk-tel-sync 1\nfolder\t/f\nentry\ta.vcf\t0123456789abcdef\t41\n",
                           "desk-tel-sync 1\nfolder\t/f\nleft\ta.vcf\t0123456789abcdef\t41\n",
                           "desk-tel-sync 1\nfolder\t/f\nleft\ta.vcf\t0123\n"}) {
    SyncState state;
    EXPECT_FALSE(read_state(text, state)) << text;
  }
}

}  // namespace
}  // namespace telcsv::test
