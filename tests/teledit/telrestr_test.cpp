// telrestr: the backup put back as TEL.DAT, and the refusals that leave both files as they were.
#include "tests/teledit/teledit_fixture.h"
#include "tools/telrestr/telrestr.h"

namespace teledit::test {
namespace {

const std::string kBackup = record_bytes("BAKER", "J ") + record_bytes("SMITH", "A ", 4, "00441234567890123456");
const std::string kDamaged = record_bytes("BAKER", "J ") + std::string(1, '\x05') + "junk";

// 512 of them meet the limit exactly.
std::string repeated_80_byte_records(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += record_of_length(80);
  return bytes;
}

class Telrestr : public TeleditTest {
 protected:
  int telrestr(const std::string& tail = "") { return run_tool(telrestr::telrestr_main, tail, out_); }
  std::string out_;
};

TEST_F(Telrestr, PutsTheBackupBackSoTheEditorLoadsAgain) {
  struct Case {
    const char* name;
    bool dat_exists;
  };
  for (const Case& c : {Case{"over a damaged TEL.DAT", true}, Case{"without TEL.DAT", false}}) {
    std::filesystem::remove(path("TEL.DAT"));
    if (c.dat_exists) write_file("TEL.DAT", kDamaged);
    write_file("TEL.BAK", kBackup);
    EXPECT_EQ(telrestr(), 0) << c.name;
    EXPECT_EQ(out_, "TEL.DAT restored from TEL.BAK (" + std::to_string(kBackup.size()) + " bytes).\r\n") << c.name;
    EXPECT_EQ(read_file("TEL.DAT"), kBackup) << c.name;
    EXPECT_EQ(read_file("TEL.BAK"), kBackup) << c.name << ": the backup stays";
    EXPECT_FALSE(exists("TEL.$$$")) << c.name;
  }
  std::string main_screen;
  past_title();
  snapshot(main_screen);
  key(pc::keys::kEsc);
  EXPECT_EQ(run(), 0);
  EXPECT_NE(main_screen.find(std::to_string(kBackup.size()) + " characters"), std::string::npos) << main_screen;
}

// A backup of a directory that grew past the limit by a record in front of the others: the
// editor saved it and loads it whole, so it is restored.
TEST_F(Telrestr, RestoresADirectoryWithRecordsBehindWhereItCrossesTheLimit) {
  // 18 + 511 * 80 + 70 bytes cross the limit; the 13 after them are below it with all but the largest.
  const std::string backup =
      record_bytes("ABLE") + repeated_80_byte_records(511) + record_of_length(70) + record_of_length(13);
  write_file("TEL.BAK", backup);
  EXPECT_EQ(telrestr(), 0) << tool_errors;
  EXPECT_EQ(read_file("TEL.DAT"), backup);
  std::string main_screen;
  past_title();
  snapshot(main_screen);
  key(pc::keys::kEsc);
  EXPECT_EQ(run(), 0);
  EXPECT_NE(main_screen.find(std::to_string(backup.size()) + " characters"), std::string::npos) << main_screen;
}

TEST_F(Telrestr, AnswersHelpAndVersion) {
  EXPECT_EQ(telrestr(" --help"), 0);
  EXPECT_EQ(out_.rfind("Usage: telrestr", 0), 0u) << out_;
  EXPECT_EQ(telrestr(" --version"), 0);
  EXPECT_EQ(out_, std::string("telrestr ") + DESK_VERSION + "\r\n");
  EXPECT_EQ(tool_errors, "");
}

// Only a backup the editor would load whole is restored; whatever else is said on standard error.
TEST_F(Telrestr, RefusesAndChangesNothing) {
  struct Case {
    const char* name;
    const char* tail;
    int status;  // 1 refused, 2 a command line it cannot use
    bool backup;
    std::string backup_bytes;
    bool write_protected;
    const char* said;
  };
  const Case cases[] = {
      {"no backup", "", 1, false, "", false, "There is no backup TEL.BAK to restore: nothing was changed."},
      {"a damaged backup", "", 1, true, kDamaged, false,
       "TEL.BAK is damaged too (a record of a bad length): nothing was changed."},
      {"an empty backup", "", 1, true, "", false, "TEL.BAK is empty: nothing was changed."},
      {"a backup over the editor's limit", "", 1, true, std::string(41010 / 81 * 81, '\x51') + record_of_length(81),
       false, "TEL.BAK holds more than the editor's 40960 characters: nothing was changed."},
      {"a backup that meets the limit with records left", "", 1, true, repeated_80_byte_records(514), false,
       "TEL.BAK holds more than the editor's 40960 characters: nothing was changed."},
      {"a last record cut short", "", 1, true, kBackup.substr(0, kBackup.size() - 3), false,
       "TEL.BAK ends in a record cut short: nothing was changed."},
      {"a drive that cannot be written", "", 1, true, kBackup, true,
       "TEL.DAT could not be restored: check the drive. TEL.DAT and TEL.BAK are as they were."},
      {"an argument", " TEL.BAK", 2, true, kBackup, false, "telrestr: unexpected word TEL.BAK\r\nUsage: telrestr"},
  };
  const std::string dat = record_bytes("JONES");
  for (const Case& c : cases) {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    write_file("TEL.DAT", dat);
    std::filesystem::remove(path("TEL.BAK"));
    if (c.backup) write_file("TEL.BAK", c.backup_bytes);
    if (c.write_protected) {
      pc_->set_fault('C', pc::DriveFault::write_protected);
      pc_->type("f");  // DOS asks what to do: fail the call
    }
    EXPECT_EQ(telrestr(c.tail), c.status) << c.name;
    EXPECT_NE(tool_errors.find(c.said), std::string::npos) << c.name << "\n" << tool_errors;
    EXPECT_EQ(out_, "") << c.name;
    EXPECT_EQ(read_file("TEL.DAT"), dat) << c.name;
    EXPECT_EQ(exists("TEL.BAK"), c.backup) << c.name;
    if (c.backup) {
      EXPECT_EQ(read_file("TEL.BAK"), c.backup_bytes) << c.name;
    }
  }
}

}  // namespace
}  // namespace teledit::test
