// Saving: the backup, the messages, an empty directory never saved, and a complete TEL.DAT
// whichever file call fails and wherever the power goes.
#include "tests/teledit/teledit_fixture.h"

namespace teledit::test {
namespace {

const std::string kOld = record_bytes("BAKER", "J ") + record_bytes("SMITH", "A ", 2, "3125551234", "12", "office");
const std::string kOlder = record_bytes("OLD", "  ");
// kOld with JONES, A B added.
const std::string kNew = record_bytes("BAKER", "J ") + record_bytes("JONES", "AB", 1, "       ") +
                         record_bytes("SMITH", "A ", 2, "3125551234", "12", "office");
const char* const texts_not_saved = "Directory not saved. Check drive or insert a new formatted diskette.";

class Saving : public TeleditTest {
 protected:
  void SetUp() override {
    std::filesystem::remove(path("TEL.LNK"));
    write_file("TEL.DAT", kOld);
    write_file("TEL.BAK", kOlder);
    // A directory with a second name is backed up by a copy; one without, by a second name.
    if (second_name_) std::filesystem::create_hard_link(path("TEL.DAT"), path("TEL.LNK"));
  }
  bool second_name_ = false;
  // A new machine on the folder, the files as SetUp makes them, no temporary file.
  void fresh_machine() {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    for (const char* name : {"TEL.$$$", "TEL.B$$"}) std::filesystem::remove(path(name));
    SetUp();
  }
  // Adds JONES, A B with F10, saves with F10, and leaves (quitting without saving if need be).
  void add_and_save(bool write_protect = false) {
    past_title();
    arm_when_waiting();
    if (write_protect) pc_->action([this] { pc_->set_fault('C', pc::DriveFault::write_protected); });
    type("jones");
    key(pc::keys::kEnter);
    type("ab");
    fkey(10);
    fkey(10);
    if (write_protect) type("f");  // DOS asks what to do: fail the call
    snapshot(after_save);
    key(pc::keys::kEsc);
    type("q");
  }
  // What a save leaves besides TEL.DAT and TEL.BAK: nothing once it has run to its end.
  void expect_no_temporary_files(const std::string& where) const {
    for (const char* name : {"TEL.$$$", "TEL.B$$"}) EXPECT_FALSE(exists(name)) << name << ", " << where;
  }
  std::string after_save;
};

TEST_F(Saving, KeepsThePreviousFileAsBackup) {
  add_and_save();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(read_file("TEL.DAT"), kNew);
  EXPECT_EQ(read_file("TEL.BAK"), kOld);
  EXPECT_FALSE(exists("TEL.$$$"));
  EXPECT_FALSE(exists("TEL.B$$"));
  EXPECT_NE(after_save.find("Directory saved - changes become effective when TEL is installed."), std::string::npos)
      << after_save;
  EXPECT_EQ(after_save.find("Save phone directory"), std::string::npos) << "nothing left to save";
}

TEST_F(Saving, WithoutAPreviousFileTheBackupStays) {
  std::filesystem::remove(path("TEL.DAT"));
  add_and_save();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(read_file("TEL.DAT"), record_bytes("JONES", "AB", 1, "       "));
  EXPECT_EQ(read_file("TEL.BAK"), kOlder) << "the only copy of an earlier directory is kept";
}

TEST_F(Saving, AnEmptyDirectoryIsNeverSaved) {
  write_file("TEL.DAT", record_bytes("SMITH"));
  past_title();
  type("smith");
  key(pc::keys::kEnter);
  fkey(8);
  key(pc::keys::kEsc);  // the record stays deleted
  key(pc::keys::kEsc);  // quit dialog
  type("s");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(read_file("TEL.DAT"), record_bytes("SMITH"));
  EXPECT_EQ(read_file("TEL.BAK"), kOlder);
  EXPECT_TRUE(blank_screen()) << "no message on the end screen";
  EXPECT_EQ(pc_->cursor().row, 0);
}

TEST_F(Saving, AFailedCreateLeavesBothFiles) {
  add_and_save(true);
  ASSERT_EQ(run(), 0);
  EXPECT_NE(after_save.find("Directory not saved. Check drive or insert a new formatted diskette."), std::string::npos)
      << after_save;
  EXPECT_NE(after_save.find("F10 Save phone directory"), std::string::npos) << "the changes are still to save";
  EXPECT_EQ(read_file("TEL.DAT"), kOld);
  EXPECT_EQ(read_file("TEL.BAK"), kOlder);
}

// Each file call of a save in turn fails. Whatever fails, TEL.DAT is the old or the new directory
// and the message says which; TEL.BAK is the previous directory or the one before (a backup that
// cannot be made does not stop the save); no temporary file stays behind.
TEST_F(Saving, EveryFailingFileCallLeavesACompleteDirectory) {
  int calls_with_second_name = 0;
  for (bool second_name : {false, true}) {
    SCOPED_TRACE(second_name ? "backed up by a copy" : "backed up by a second name");
    second_name_ = second_name;
    fresh_machine();
    hook_file_calls(0);
    add_and_save();
    ASSERT_EQ(run(), 0);
    const int calls = file_calls();
    ASSERT_GE(calls, 5) << "a create, a write, a close and two renames at the least";
    if (!second_name) calls_with_second_name = calls;
    else EXPECT_GT(calls, calls_with_second_name) << "the copy's reads and writes";

    int saved_runs = 0, failed_runs = 0;
    for (int n = 1; n <= calls; ++n) {
      fresh_machine();
      hook_file_calls(n);
      add_and_save();
      ASSERT_EQ(run(), 0) << "call " << n;
      bool saved = after_save.find("Directory saved") != std::string::npos;
      bool not_saved = after_save.find(texts_not_saved) != std::string::npos;
      EXPECT_NE(saved, not_saved) << "call " << n << "\n" << after_save;
      (saved ? saved_runs : failed_runs)++;
      EXPECT_EQ(read_file("TEL.DAT"), saved ? kNew : kOld) << "call " << n << "\n" << after_save;
      std::string bak = read_file("TEL.BAK");
      EXPECT_TRUE(bak == kOld || bak == kOlder) << "call " << n << ": TEL.BAK has " << bak.size() << " bytes";
      expect_no_temporary_files("call " + std::to_string(n));
    }
    EXPECT_GT(saved_runs, 0) << "failures of the backup alone do not stop the save";
    EXPECT_GT(failed_runs, 0);
  }
}

// The machine stops at each file call of a save in turn. What is on the disk then is a complete
// TEL.DAT (old or new) and a complete TEL.BAK; the next save runs over whatever temporary file
// was left and ends clean.
TEST_F(Saving, APowerCutAtAnyFileCallLeavesACompleteDirectory) {
  for (bool second_name : {false, true}) {
    SCOPED_TRACE(second_name ? "backed up by a copy" : "backed up by a second name");
    second_name_ = second_name;
    fresh_machine();
    hook_file_calls(0);
    add_and_save();
    ASSERT_EQ(run(), 0);
    const int calls = file_calls();

    for (int n = 1; n <= calls; ++n) {
      fresh_machine();
      hook_file_calls(n, true);
      add_and_save();
      EXPECT_THROW(run(), PowerCut) << "call " << n;
      pc_.reset();  // the machine is gone; what is on the disk stays

      std::string dat = read_file("TEL.DAT"), bak = read_file("TEL.BAK");
      EXPECT_TRUE(dat == kOld || dat == kNew) << "call " << n << ": TEL.DAT has " << dat.size() << " bytes";
      EXPECT_TRUE(bak == kOld || bak == kOlder) << "call " << n << ": TEL.BAK has " << bak.size() << " bytes";

      pc_ = std::make_unique<HeadlessPc>();
      pc_->map_drive('C', dir_.string());
      add_and_save();
      ASSERT_EQ(run(), 0);
      EXPECT_NE(after_save.find("Directory saved"), std::string::npos) << "call " << n << "\n" << after_save;
      EXPECT_EQ(read_file("TEL.BAK"), dat) << "call " << n;
      expect_no_temporary_files("after call " + std::to_string(n));
    }
  }
}

}  // namespace
}  // namespace teledit::test
