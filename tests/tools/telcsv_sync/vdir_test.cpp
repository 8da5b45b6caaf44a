// The folder of cards on the disk: only cards are listed, a card is replaced whole, and a card
// that vdirsyncer or khard changed while the sync ran (or a new card's name taken meanwhile) is
// left as it is.
#include "tools/telcsv/vdir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_folder.h"

namespace telcsv::test {
namespace {

TEST(Vdir, ListsTheCardsInTheOrderOfTheirNames) {
  test_support::TestFolder folder("telcsv-vdir");
  for (const char* name : {"b.vcf", "a.vcf", ".a.vcf.telcsv-new", ".hidden.vcf", "notes.txt", "c.VCF"})
    folder.put(name, name);
  std::filesystem::create_directory(folder.at("d.vcf"));
  std::vector<VdirCard> cards;
  std::string error;
  ASSERT_TRUE(read_vdir(folder.root(), cards, error)) << error;
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].file, "a.vcf");
  EXPECT_EQ(cards[0].text, "a.vcf");
  EXPECT_EQ(cards[1].file, "b.vcf");
  remove_vdir_leftovers(folder.root());
  EXPECT_FALSE(folder.has(".a.vcf.telcsv-new"));
  EXPECT_TRUE(folder.has(".hidden.vcf"));
  EXPECT_FALSE(read_vdir(folder.at("missing").string(), cards, error));
}

TEST(Vdir, WritesOnlyOverTheCardItRead) {
  const std::string read_before = "as read", now = "changed by vdirsyncer";
  struct Case {
    const char* what;
    const char* on_disk;  // null: no such card
    const std::string* was;
    bool written;
  } cases[] = {
      {"a new card", nullptr, nullptr, true},
      {"a new card's name taken meanwhile", "as read", nullptr, false},
      {"a card as it was read", "as read", &read_before, true},
      {"a card changed since", "changed by vdirsyncer", &read_before, false},
      {"a card deleted since", nullptr, &read_before, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TestFolder folder("telcsv-vdir");
    if (c.on_disk) folder.put("x.vcf", c.on_disk);
    std::string error;
    EXPECT_EQ(write_vdir_card(folder.root(), {"x.vcf", "new"}, c.was, error), c.written) << error;
    EXPECT_EQ(folder.get("x.vcf"), c.written ? "new" : c.on_disk);
    EXPECT_FALSE(folder.has(".x.vcf.telcsv-new"));
    if (c.on_disk && c.was) {
      folder.put("x.vcf", c.on_disk);
      EXPECT_EQ(delete_vdir_card(folder.root(), "x.vcf", *c.was, error), c.written);
      EXPECT_EQ(folder.has("x.vcf"), !c.written);
    }
  }
}

}  // namespace
}  // namespace telcsv::test
