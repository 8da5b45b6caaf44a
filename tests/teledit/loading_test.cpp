// Loading TEL.DAT: record lengths, a cut-short last record, the limit met and passed, and the
// two fatal messages with exit status 255.
#include "tests/support/test_name.h"
#include "tests/teledit/teledit_fixture.h"

namespace teledit::test {
namespace {

std::string records_totalling(int total) {
  std::string bytes;
  while (total > 0) {
    int length = total >= kMaxRecordLength + kMinRecordLength ? kMaxRecordLength
               : total > kMaxRecordLength                     ? total - kMinRecordLength - 10
                                                              : total;
    bytes += record_of_length(length);
    total -= length;
  }
  return bytes;
}

struct LoadCase {
  const char* name;
  std::string file;
  int exit;
  std::string size_text;  // row 11 from column 65, or the error line on standard error
};

class Loading : public TeleditTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(Loading, StopsWhereTheFileSays) {
  const LoadCase& c = GetParam();
  write_file("TEL.DAT", c.file);
  past_title();
  std::string main_screen;
  snapshot(main_screen);
  key(pc::keys::kEsc);
  ASSERT_EQ(run(), c.exit) << c.name;
  if (c.exit == 255) {
    EXPECT_EQ(pc_->stream(2), "\r\nABORT:- " + c.size_text + "\r\n");
    EXPECT_EQ(pc_->cursor().row, 0);
    EXPECT_EQ(pc_->cursor().column, 0);
    EXPECT_TRUE(blank_screen()) << "the screen is cleared before the message";
  } else {
    EXPECT_EQ(pc_->stream(2), "");
    EXPECT_NE(main_screen.find(c.size_text), std::string::npos) << main_screen;
  }
}

const std::string k40990 = records_totalling(40990 - 81) + record_of_length(81);

INSTANTIATE_TEST_SUITE_P(
    Files, Loading,
    ::testing::Values(LoadCase{"lengths 12 and 81", record_of_length(12) + record_of_length(81), 0, "   93 characters"},
                      LoadCase{"length 11 after a good record",
                               record_of_length(40) + std::string(1, 11) + std::string(10, 'x'), 255,
                               "TEL DATA ERROR.  Use the TELRESTR command to restore the backup data."},
                      LoadCase{"length 82", record_of_length(82 - 1) + std::string(1, 82) + std::string(81, 'x'), 255,
                               "TEL DATA ERROR.  Use the TELRESTR command to restore the backup data."},
                      LoadCase{"cut-short last record", record_of_length(40) + record_of_length(40).substr(0, 20), 0,
                               "   40 characters"},
                      LoadCase{"empty file", "", 0, "New file"},
                      LoadCase{"limit met exactly, more records left", records_totalling(40960) + record_of_length(30),
                               0, "40960 characters"},
                      LoadCase{"last record crosses the limit", k40990, 0, "40990 characters"},
                      LoadCase{"a record after the crossing one", k40990 + record_of_length(30), 255,
                               "Insufficient memory for your phone directory."}),
    test_support::named_by(&LoadCase::name));

// Every entry takes its record length and 6 bytes of the program's 56 KiB of free data memory, so
// 3185 of the shortest records load and one more ends the program before the title screen.
TEST_F(TeleditTest, ShortRecordsRunTheMemoryOutAtTheRecordThatDoesNotFit) {
  for (int records : {3185, 3186}) {
    SCOPED_TRACE(records);
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    pc_->redirect(1);
    std::string file;
    for (int i = 0; i < records; ++i) file += record_of_length(kMinRecordLength);
    write_file("TEL.DAT", file);
    std::string title;
    snapshot(title);
    past_title();
    key(pc::keys::kEsc);
    int code = run();
    bool loaded = records == 3185;
    EXPECT_EQ(title.find("ALLOC") == std::string::npos && !title.empty(), loaded) << title;
    if (!loaded) {
      EXPECT_EQ(code, 7);
      EXPECT_EQ(pc_->stream(1), "ALLOC");
    }
  }
}

TEST_F(TeleditTest, NoFileIsANewDirectory) {
  past_title();
  std::string screen;
  snapshot(screen);
  key(pc::keys::kEsc);
  ASSERT_EQ(run(), 0);
  EXPECT_NE(screen.find("New file"), std::string::npos);
  EXPECT_NE(screen.find("Limit:  40960"), std::string::npos);
  EXPECT_EQ(screen.find("Directory FULL"), std::string::npos);
}

}  // namespace
}  // namespace teledit::test
