// Saving: the backup, the messages, an empty directory never saved, and a complete TEL.DAT
// whichever file call fails and wherever the power goes.
#include "pc/dos_calls.h"
#include "teledit/directory_file.h"
#include "tests/teledit/teledit_fixture.h"

namespace teledit::test {
namespace {

const std::string kOld = record_bytes("BAKER", "J ") + record_bytes("SMITH", "A ", 2, "3125551234", "12", "office");
const std::string kOlder = record_bytes("OLD", "  ");

class Saving : public TeleditTest {
 protected:
  void SetUp() override {
    write_file("TEL.DAT", kOld);
    write_file("TEL.BAK", kOlder);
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
    snapshot(after_save);
    key(pc::keys::kEsc);
    type("q");
  }
  std::string after_save;
};

TEST_F(Saving, KeepsThePreviousFileAsBackup) {
  add_and_save();
  ASSERT_EQ(run(), 0);
  std::string expected = record_bytes("BAKER", "J ") + record_bytes("JONES", "AB", 1, "       ") +
                         record_bytes("SMITH", "A ", 2, "3125551234", "12", "office");
  EXPECT_EQ(read_file("TEL.DAT"), expected);
  EXPECT_EQ(read_file("TEL.BAK"), kOld);
  EXPECT_FALSE(exists("TEL.$$$"));
  EXPECT_FALSE(exists("TEL.NEW"));
  EXPECT_NE(after_save.find("Directory saved - changes become effective when TEL is installed."), std::string::npos)
      << after_save;
  EXPECT_EQ(after_save.find("Save phone directory"), std::string::npos) << "nothing left to save";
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

// The run without faults, to know the file calls of a save and the directory it writes.
struct Reference {
  int calls;
  std::string saved;
};

TEST_F(Saving, EveryFailingFileCallLeavesACompleteDirectory) {
  hook_file_calls(0);
  add_and_save();
  ASSERT_EQ(run(), 0);
  Reference ref{file_calls(), read_file("TEL.DAT")};
  ASSERT_GT(ref.calls, 8);

  for (int n = 1; n <= ref.calls; ++n) {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    std::filesystem::remove(path("TEL.BAK"));
    SetUp();
    hook_file_calls(n);
    add_and_save();
    ASSERT_EQ(run(), 0) << "call " << n;
    std::string dat = read_file("TEL.DAT");
    bool saved = after_save.find("Directory saved") != std::string::npos;
    EXPECT_EQ(dat, saved ? ref.saved : kOld) << "call " << n << "\n" << after_save;
    if (saved) EXPECT_EQ(read_file("TEL.BAK"), kOld) << "call " << n;
    EXPECT_FALSE(exists("TEL.NEW")) << "call " << n;
  }
}

TEST_F(Saving, APowerCutAtAnyFileCallLeavesACompleteDirectory) {
  hook_file_calls(0);
  add_and_save();
  ASSERT_EQ(run(), 0);
  Reference ref{file_calls(), read_file("TEL.DAT")};

  for (int n = 1; n <= ref.calls; ++n) {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    std::filesystem::remove(path("TEL.BAK"));
    SetUp();
    hook_file_calls(n, true);
    add_and_save();
    EXPECT_THROW(run(), PowerCut) << "call " << n;
    pc_.reset();  // the machine is gone; what is on the disk stays

    // The next program of the suite that opens the directory finishes an interrupted save.
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    pc_->run([](pc::Machine& m) {
      finish_interrupted_save(m);
      return 0;
    });
    std::string dat = read_file("TEL.DAT");
    EXPECT_TRUE(dat == kOld || dat == ref.saved) << "call " << n << ": TEL.DAT has " << dat.size() << " bytes";
  }
}

}  // namespace
}  // namespace teledit::test
