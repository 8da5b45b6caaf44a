// telcsv sync after the editor's own changes: an entry deleted (F8) and one added in teledit and
// saved (F10) reach the folder of cards at the next sync, and the card of the entry left alone
// stays as it was. A sync that would lose or mix up entries (no folder, a damaged or another
// folder's state, a damaged directory, every card gone) changes nothing.
#include <filesystem>
#include <functional>
#include <map>

#include "tests/teledit/teledit_fixture.h"
#include "tools/telcsv/convert.h"

namespace teledit::test {
namespace {

// Drives telcsv sync and the editor over one TEL.DAT and a folder of cards, vdir, and compares the
// folder before and after. Sync keeps what it knows of the last run in TEL.SYN, so the first sync
// sets the baseline against which a later one sees changes. The refusal cases therefore start
// without that file and build the state they need.
class TelcsvSync : public TeleditTest {
 protected:
  int sync() {
    // The lambda fits telcsv_main, which takes a second argument, to the single machine argument
    // that run_tool passes.
    return run_tool([](pc::Machine& m) { return telcsv::telcsv_main(m, {}); }, " sync " + path("vdir"), out_);
  }
  // The folder's cards by name, and their texts.
  std::map<std::string, std::string> cards() const {
    std::map<std::string, std::string> found;
    for (const auto& f : std::filesystem::directory_iterator(path("vdir")))
      found[f.path().filename().string()] = read_file("vdir/" + f.path().filename().string());
    return found;
  }
  std::string out_;
};

TEST_F(TelcsvSync, WhatTheEditorChangedReachesTheCards) {
  write_file("TEL.DAT", record_bytes("BAKER", "J ", 1, "5551234", "12") + record_bytes("SMITH"));
  std::filesystem::create_directory(path("vdir"));
  ASSERT_EQ(sync(), 0) << tool_errors;
  // Taken before the editor runs, as the only record of what BAKER's card looked like.
  std::map<std::string, std::string> first = cards();
  ASSERT_EQ(first.size(), 2u);

  past_title();
  type("smith");
  key(pc::keys::kEnter);
  fkey(8);
  key(pc::keys::kEsc);
  type("jones");
  key(pc::keys::kEnter);
  type("ab");
  fkey(10);
  fkey(10);
  key(pc::keys::kEsc);
  type("q");
  ASSERT_EQ(run(), 0);
  // Checked before syncing, so that a fault in the scripted editing is not mistaken for one in
  // sync.
  ASSERT_EQ(read_file("TEL.DAT"),
            record_bytes("BAKER", "J ", 1, "5551234", "12") + record_bytes("JONES", "AB", 1, "       "));

  ASSERT_EQ(sync(), 0) << tool_errors;
  // Both changes go from the directory to the cards: JONES is written and SMITH deleted. The zeros
  // after the semicolon show that nothing flowed back into TEL.DAT.
  EXPECT_EQ(out_, "Synced TEL.DAT with " + path("vdir") +
                      ": 1 card written, 1 deleted; 0 entries added, 0 changed, 0 deleted.\r\n");
  std::map<std::string, std::string> now = cards();
  ASSERT_EQ(now.size(), 2u);
  int kept = 0;
  for (const auto& [name, text] : now) {
    // A file name already there after the first sync must be BAKER's; JONES gets a new one. The
    // count of 1 below makes sure that this branch ran.
    if (first.contains(name)) {
      EXPECT_EQ(text, first[name]) << "BAKER's card as it was";
      EXPECT_NE(text.find("N:BAKER;J.;;;"), std::string::npos);
      ++kept;
    } else {
      // The initials AB become A.B. on the card, and a number of seven blanks becomes an empty TEL
      // line.
      EXPECT_NE(text.find("N:JONES;A.B.;;;\r\nFN:A.B. JONES\r\nTEL;TYPE=WORK,VOICE:\r\n"), std::string::npos) << text;
    }
  }
  EXPECT_EQ(kept, 1);
}

TEST_F(TelcsvSync, RefusesWhatWouldLoseOrMixUpEntries) {
  const std::string directory = record_bytes("BAKER", "J ", 1, "5551234", "12");
  struct Case {
    const char* what;
    std::string tel_dat;
    // Runs inside the loop after the files are reset, not when the table is built, so it can alter
    // the fresh folder and state.
    std::function<void()> prepare;
    std::string said;
  } cases[] = {
      {"no folder", directory, [this] { std::filesystem::remove(path("vdir")); },
       "There is no folder " + path("vdir") + " to sync with."},
      {"a damaged state", directory, [this] { write_file("TEL.SYN", "desk-tel-sync 1\nfolder\n"); },
       "TEL.SYN is damaged: nothing synced."},
      {"the state of another folder", directory,
       [this] { write_file("TEL.SYN", "desk-tel-sync 1\nfolder\t/elsewhere\n"); },
       "TEL.DAT was last synced with /elsewhere: nothing synced. Remove TEL.SYN to sync it with "},
      {"a damaged directory", std::string(1, '\x0B'), [] {},
       "TEL.DAT is damaged or too large: use TELRESTR to restore the backup. Nothing synced."},
      {"every card gone", directory,
       [this] {
         // A real sync is needed first: only with a state that remembers BAKER's card does the
         // empty folder mean that the card was deleted.
         ASSERT_EQ(sync(), 0);
         for (const auto& [name, text] : cards()) std::filesystem::remove(path("vdir/" + name));
       },
       "Every entry would be deleted: nothing synced."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Folder, state and directory are rebuilt for each case, since the one before may have removed
    // the folder or left a TEL.SYN behind.
    std::filesystem::remove_all(path("vdir"));
    std::filesystem::remove(path("TEL.SYN"));
    std::filesystem::create_directory(path("vdir"));
    write_file("TEL.DAT", c.tel_dat);
    c.prepare();
    // Read after prepare(), which may itself write TEL.SYN, so the comparison below covers only
    // the refused sync. A missing file counts as empty text.
    std::string state = exists("TEL.SYN") ? read_file("TEL.SYN") : "";
    EXPECT_EQ(sync(), 1);
    EXPECT_NE(tool_errors.find(c.said), std::string::npos) << tool_errors;
    EXPECT_EQ(read_file("TEL.DAT"), c.tel_dat);
    EXPECT_EQ(exists("TEL.SYN") ? read_file("TEL.SYN") : "", state);
    // The first case has no folder, and listing a missing one would throw.
    if (std::filesystem::exists(path("vdir"))) {
      EXPECT_TRUE(cards().empty());
    }
  }
}

}  // namespace
}  // namespace teledit::test
