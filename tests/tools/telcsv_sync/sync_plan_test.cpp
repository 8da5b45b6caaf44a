// The decisions of a sync, side by side: first syncs of either side, changes and deletions on
// each side carried to the other, conflicts kept both ways, cards the directory cannot hold, and
// a sync stopped after any of its writes finished by the next one without doubling anything.
#include "tools/telcsv/sync_plan.h"

#include <algorithm>

#include "screen/heap.h"
#include "teledit/directory_fit.h"
#include "teledit/directory_store.h"
#include "tests/tools/telcsv_sync/sync_entries.h"
#include "tools/telcsv/card_merge.h"

namespace telcsv::test {
namespace {

// One side of the sync: a directory, a folder of cards and the state, as the files hold them.
struct Side {
  std::vector<teledit::RecordFields> entries;
  std::vector<VdirCard> cards;
  SyncState state{"/vdir", {}};
};

struct Result {
  SyncPlan plan;
  std::vector<std::string> directory;  // the records in the directory's order
};

class SyncPlanTest : public ::testing::Test {
 protected:
  Result plan(const Side& side) {
    screen::Heap heap(0x20000);
    teledit::DirectoryList dir([&heap](uint16_t n) { return heap.share(n); });
    for (const teledit::RecordFields& f : side.entries) {
      std::vector<uint8_t> body = teledit::body_bytes(f);
      std::copy(body.begin(), body.end(), dir.append(static_cast<uint8_t>(body.size() + 1))->body);
    }
    Result r{plan_sync(dir, side.cards, side.state, [this] { return "uid-" + std::to_string(++uids_); }), {}};
    for (const teledit::DirNode* n = dir.head(); n; n = n->next)
      r.directory.emplace_back(reinterpret_cast<const char*>(n->body), n->body_size());
    return r;
  }
  // The side after every write of a plan.
  static Side applied(const Side& side, const Result& r) {
    Side next{{}, side.cards, r.plan.state};
    for (const std::string& rec : r.directory)
      next.entries.push_back(teledit::read_fields(reinterpret_cast<const uint8_t*>(rec.data()), rec.size()));
    for (const VdirCard& w : r.plan.writes) put_card(next.cards, w);
    for (const std::string& file : r.plan.deletions)
      std::erase_if(next.cards, [&](const VdirCard& c) { return c.file == file; });
    return next;
  }
  static void put_card(std::vector<VdirCard>& cards, const VdirCard& card) {
    auto at = std::find_if(cards.begin(), cards.end(), [&](const VdirCard& c) { return c.file == card.file; });
    if (at == cards.end()) cards.push_back(card);
    else *at = card;
    std::sort(cards.begin(), cards.end(), [](const VdirCard& a, const VdirCard& b) { return a.file < b.file; });
  }
  static VdirCard& card_of(Side& side, const std::string& last_name) {
    for (VdirCard& c : side.cards)
      if (card_entry(parse_card(c.text)).fields.last_name == last_name) return c;
    ADD_FAILURE() << "no card of " << last_name;
    return side.cards.front();
  }
  // A side synced once with an empty folder, and in step.
  Side synced(std::vector<teledit::RecordFields> entries) {
    Side first{std::move(entries), {}, {"/vdir", {}}};
    Side after = applied(first, plan(first));
    EXPECT_TRUE(plan(after).plan.writes.empty());
    return after;
  }

  int uids_ = 0;
};

const std::string kOtherCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:other-1\r\nFN:Cara Dunn\r\nTEL;TYPE=cell:555-0100\r\nTEL;TYPE=home:4471\r\n" "EMAIL:cara@example.org\r\nEND:VCARD\r\n";

TEST_F(SyncPlanTest, FirstSyncOfAnEmptyFolderWritesEveryEntry) {
  Side a{{entry("BAKER", "J", "555-1234", "12", "Front desk"), entry("ZANE", "", "4471")}, {}, {"/vdir", {}}};
  Result r = plan(a);
  ASSERT_EQ(r.plan.writes.size(), 2u);
  EXPECT_EQ(r.plan.writes[0].file, "uid-1.vcf");
  EXPECT_NE(r.plan.writes[0].text.find("UID:uid-1\r\n"), std::string::npos);
  EXPECT_FALSE(r.plan.directory_changed);
  ASSERT_EQ(r.plan.state.pairs.size(), 2u);
  EXPECT_EQ(r.plan.state.pairs[1], (SyncPair{"uid-2.vcf", content_hash(r.plan.writes[1].text), record(a.entries[1])}));
}

TEST_F(SyncPlanTest, FirstSyncOfCardsMakesTheDirectoryAndNamesWhatItCannotHold) {
  Side b;
  b.cards = {{"1.vcf", kOtherCard},
             {"2.vcf", "BEGIN:VCARD\r\nFN:Ann Lee\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n"},
             {"3.vcf", "BEGIN:VCARD\r\nN:Abbot;Bo;;;\r\nTEL:1(312)555-0000\r\nEND:VCARD\r\n"},
             {"4.vcf", "BEGIN:VCARD\r\nFN:Al Long\r\nTEL:+1 312 555 0000 1234 5678 90\r\nEND:VCARD\r\n"}};
  Result r = plan(b);
  EXPECT_TRUE(r.plan.writes.empty());
  EXPECT_TRUE(r.plan.directory_changed);
  EXPECT_EQ(r.directory, (std::vector<std::string>{record(entry("ABBOT", "B", "1(312)555-0000")),
                                                   record(entry("DUNN", "C", "555-0100"))}));
  EXPECT_EQ(
      r.plan.refusals,
      (std::vector<std::string>{
          "card 2.vcf (LEE, A): no number; it is left as it is",
          "card 4.vcf: the number \"+1 312 555 0000 1234 5678 90\" fits no number format " "(at most 20 characters); it is left as it is"}));
  EXPECT_EQ(r.plan.state.pairs.size(), 2u);
  EXPECT_EQ(r.plan.entries_added, 2);
  EXPECT_EQ(r.plan.state.left_out,
            (std::vector<LeftOut>{{"2.vcf", content_hash(b.cards[1].text)}, {"4.vcf", content_hash(b.cards[3].text)}}));
  // Named once: the next sync leaves them out quietly, until one of them changes.
  Side after = applied(b, r);
  r = plan(after);
  EXPECT_TRUE(r.plan.refusals.empty());
  EXPECT_EQ(r.plan.state.left_out.size(), 2u);
  after.cards[1].text.insert(after.cards[1].text.find("END:"), "NOTE:still no number\r\n");
  EXPECT_EQ(plan(after).plan.refusals,
            (std::vector<std::string>{"card 2.vcf (LEE, A): no number; it is left as it is"}));
}

TEST_F(SyncPlanTest, ChangesAndDeletionsOnEachSideReachTheOther) {
  Side a = synced({entry("BAKER", "J", "555-1234"), entry("DUNN", "C", "555-0100"), entry("LEE", "A", "4471"),
                   entry("ZANE", "", "4472")});
  // The card of DUNN gets an e-mail and a second number elsewhere, and is synced back.
  card_of(a, "DUNN").text = kOtherCard;
  a = applied(a, plan(a));
  // In the directory: BAKER's number changes, LEE goes, MOSS comes; on the cards: ZANE's changes,
  // DUNN's stays.
  a.entries = {entry("BAKER", "J", "555-9999"), entry("DUNN", "C", "555-0100"), entry("MOSS", "", "4473"),
               entry("ZANE", "", "4472")};
  VdirCard& zane = card_of(a, "ZANE");
  zane.text = merged_card(parse_card(zane.text), entry("ZANE", "", "4474", "", "night"));
  Result r = plan(a);
  EXPECT_TRUE(r.plan.conflicts.empty());
  EXPECT_EQ(r.directory,
            (std::vector<std::string>{record(entry("BAKER", "J", "555-9999")), record(entry("DUNN", "C", "555-0100")),
                                      record(entry("MOSS", "", "4473")),
                                      record(entry("ZANE", "", "4474", "", "night"))}));
  ASSERT_EQ(r.plan.writes.size(), 2u);  // BAKER's card rewritten, MOSS's new
  EXPECT_NE(r.plan.writes[0].text.find("TEL;TYPE=WORK,VOICE:555-9999\r\n"), std::string::npos);
  EXPECT_EQ(r.plan.deletions, (std::vector<std::string>{card_of(a, "LEE").file}));
  Side after = applied(a, r);
  EXPECT_EQ(card_of(after, "DUNN").text, kOtherCard);
  // A card deleted elsewhere takes its entry with it.
  std::erase_if(after.cards, [](const VdirCard& c) { return c.text.find("MOSS") != std::string::npos; });
  r = plan(after);
  EXPECT_EQ(r.directory.size(), 3u);
  EXPECT_EQ(r.plan.entries_deleted, 1);
  EXPECT_EQ(r.plan.state.pairs.size(), 3u);
}

TEST_F(SyncPlanTest, ACardChangedOnlyInWhatTheDirectoryDoesNotHoldTakesTheEntrysChange) {
  Side a = synced({entry("BAKER", "J", "555-1234")});
  std::string& card = a.cards[0].text;
  card.insert(card.find("END:VCARD"), "EMAIL:baker@example.org\r\n");
  a.entries[0] = entry("BAKER", "J", "555-4321");
  Result r = plan(a);
  EXPECT_TRUE(r.plan.conflicts.empty()) << r.plan.conflicts[0];
  ASSERT_EQ(r.plan.writes.size(), 1u);
  EXPECT_NE(r.plan.writes[0].text.find("TEL;TYPE=WORK,VOICE:555-4321\r\nEMAIL:baker@example.org\r\n"),
            std::string::npos)
      << r.plan.writes[0].text;
  EXPECT_EQ(r.directory, (std::vector<std::string>{record(entry("BAKER", "J", "555-4321"))}));
}

TEST_F(SyncPlanTest, AConflictKeepsBothVersions) {
  Side a = synced({entry("BAKER", "J", "555-1234"), entry("LEE", "A", "4471")});
  const teledit::RecordFields ours = entry("BAKER", "J", "555-1111"), theirs = entry("BAKER", "J", "555-2222");
  a.entries[0] = ours;
  VdirCard& baker = card_of(a, "BAKER");
  baker.text = merged_card(parse_card(baker.text), theirs);
  const std::string card_before = baker.text;
  Result r = plan(a);
  ASSERT_EQ(r.plan.conflicts.size(), 1u);
  EXPECT_TRUE(r.plan.conflicts[0].starts_with("conflict: BAKER, J (card " + baker.file + "): changed on both sides"))
      << r.plan.conflicts[0];
  EXPECT_TRUE(r.plan.writes.empty());
  EXPECT_TRUE(r.plan.deletions.empty());
  EXPECT_EQ(r.directory, (std::vector<std::string>{record(ours), record(theirs), record(entry("LEE", "A", "4471"))}));
  // The card stays with the version it has; ours goes to a card of its own next time.
  Side after = applied(a, r);
  EXPECT_EQ(card_of(after, "BAKER").text, card_before);
  Result next = plan(after);
  EXPECT_TRUE(next.plan.conflicts.empty());
  ASSERT_EQ(next.plan.writes.size(), 1u);
  EXPECT_EQ(record(card_entry(parse_card(next.plan.writes[0].text)).fields), record(ours));

  // Deleted on one side and changed on the other: what was changed comes back.
  Side b = synced({entry("BAKER", "J", "555-1234"), entry("LEE", "A", "4471")});
  VdirCard& lee = card_of(b, "LEE");
  lee.text = merged_card(parse_card(lee.text), entry("LEE", "A", "4479"));
  b.entries.pop_back();
  std::erase_if(b.cards, [](const VdirCard& c) { return c.text.find("BAKER") != std::string::npos; });
  b.entries[0] = entry("BAKER", "J", "555-0000");
  r = plan(b);
  EXPECT_EQ(r.plan.conflicts.size(), 2u);
  EXPECT_EQ(r.directory,
            (std::vector<std::string>{record(entry("BAKER", "J", "555-0000")), record(entry("LEE", "A", "4479"))}));
  ASSERT_EQ(r.plan.writes.size(), 1u);  // BAKER on a new card
  EXPECT_TRUE(r.plan.deletions.empty());
}

// Whatever part of a sync's writes were done (cards, then the directory, then the state), the
// next sync ends where the whole sync would have, and writes nothing twice.
TEST_F(SyncPlanTest, ASyncStoppedAfterAnyWriteIsFinishedByTheNext) {
  Side a = synced({entry("BAKER", "J", "555-1234"), entry("DUNN", "C", "555-0100"), entry("LEE", "A", "4471")});
  a.entries = {entry("BAKER", "J", "555-9999"), entry("DUNN", "C", "555-0100"), entry("MOSS", "", "4473")};
  VdirCard& dunn = card_of(a, "DUNN");
  dunn.text = merged_card(parse_card(dunn.text), entry("DUNNE", "C", "555-0101"));
  a.cards.push_back({"new.vcf", "BEGIN:VCARD\r\nFN:Ed Ott\r\nTEL:4475\r\nEND:VCARD\r\n"});
  Result whole = plan(a);
  Side done = applied(a, whole);
  auto same_pairs = [](SyncState s) {
    std::sort(s.pairs.begin(), s.pairs.end(), [](const SyncPair& x, const SyncPair& y) { return x.file < y.file; });
    return s;
  };
  for (std::size_t cards_done = 0; cards_done <= whole.plan.writes.size() + whole.plan.deletions.size(); ++cards_done) {
    for (bool directory_done : {false, true}) {
      SCOPED_TRACE(std::to_string(cards_done) + " card writes, directory " + (directory_done ? "written" : "not"));
      Side stopped = a;
      for (std::size_t i = 0; i < cards_done; ++i) {
        if (i < whole.plan.writes.size()) put_card(stopped.cards, whole.plan.writes[i]);
        else
          std::erase_if(stopped.cards, [&](const VdirCard& c) {
            return c.file == whole.plan.deletions[i - whole.plan.writes.size()];
          });
      }
      if (directory_done) stopped.entries = done.entries;
      Result next = plan(stopped);
      EXPECT_TRUE(next.plan.conflicts.empty()) << next.plan.conflicts[0];
      Side finished = applied(stopped, next);
      EXPECT_EQ(finished.entries.size(), done.entries.size());
      for (std::size_t i = 0; i < std::min(finished.entries.size(), done.entries.size()); ++i)
        EXPECT_EQ(record(finished.entries[i]), record(done.entries[i]));
      EXPECT_EQ(finished.cards.size(), done.cards.size());
      EXPECT_EQ(same_pairs(finished.state).pairs.size(), same_pairs(done.state).pairs.size());
      EXPECT_TRUE(plan(finished).plan.writes.empty());
    }
  }
}

TEST_F(SyncPlanTest, CardsPastTheLimitAreLeftAsTheyAre) {
  Side b;
  const std::string note(28, 'n');
  for (int i = 0; i < 600; ++i) {
    char name[21];
    std::snprintf(name, sizeof name, "PERSON%014d", i);
    b.cards.push_back({"c" + std::to_string(1000 + i) + ".vcf",
                       "BEGIN:VCARD\r\nN:" + std::string(name) + ";A;B;;\r\nTEL:+44 20 7946 0958 123\r\nNOTE:" + note +
                           "\r\nEND:VCARD\r\n"});
  }
  // A card is let in while the directory is below its limit, so the last one crosses it.
  const std::size_t length = record(entry("PERSON00000000000000", "AB", "+44 20 7946 0958 123", "", note)).size() + 1;
  const std::size_t let_in = (teledit::kLargestLimit + length - 1) / length;
  Result r = plan(b);
  EXPECT_EQ(r.directory.size(), let_in);
  ASSERT_EQ(r.plan.refusals.size(), 600 - let_in);
  char first_left[21];
  std::snprintf(first_left, sizeof first_left, "PERSON%014zu", let_in);
  EXPECT_EQ(r.plan.refusals[0],
            "card c" + std::to_string(1000 + let_in) + ".vcf (" + first_left +
                ", AB): the directory would pass its limit of 40960 characters; it is left as it is");
  std::vector<uint8_t> bytes;
  for (const std::string& rec : r.directory) {
    bytes.push_back(static_cast<uint8_t>(rec.size() + 1));
    bytes.insert(bytes.end(), rec.begin(), rec.end());
  }
  EXPECT_EQ(teledit::editor_fit(bytes), teledit::Fit::whole);
}

}  // namespace
}  // namespace telcsv::test
