// Loading TEL.DAT: record lengths, a cut-short last record, the limit met and passed (all records
// but the largest below it load whole), the two fatal messages with exit status 255; directories
// of thousands of tiny records and the most entries the memory holds.
#include "tests/support/test_name.h"
#include "teledit/directory_store.h"
#include "tests/teledit/teledit_fixture.h"

namespace teledit::test {
namespace {

std::string repeated(const std::string& record, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += record;
  return bytes;
}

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
                      LoadCase{"limit met exactly", records_totalling(40960), 0, "40960 characters"},
                      // A directory loads whole while all its records but its largest stay below
                      // the limit, wherever the largest stands: the editor saves no other.
                      LoadCase{"limit met exactly, a shorter record left",
                               records_totalling(40960) + record_of_length(30), 0, "40990 characters"},
                      LoadCase{"the largest record first, the rest a byte below the limit",
                               record_of_length(81) + records_totalling(40959), 0, "41040 characters"},
                      // Past that, records left would be lost by the next save.
                      LoadCase{"limit met by 512 records of 80 bytes, two more left",
                               repeated(record_of_length(80), 514), 255,
                               "Insufficient memory for your phone directory."},
                      LoadCase{"last record crosses the limit", k40990, 0, "40990 characters"},
                      LoadCase{"a shorter record after the crossing one", k40990 + record_of_length(30), 0,
                               "41020 characters"},
                      LoadCase{"a longest record after the crossing one", k40990 + record_of_length(81), 255,
                               "Insufficient memory for your phone directory."},
                      LoadCase{"the largest record first, the rest up to the limit",
                               record_of_length(81) + records_totalling(40960), 255,
                               "Insufficient memory for your phone directory."},
                      // A damaged length among the records the rule lets in is a damaged file.
                      LoadCase{"length 11 after a record past the crossing one",
                               k40990 + record_of_length(30) + std::string(1, 11) + std::string(10, 'x'),
                               255, "TEL DATA ERROR.  Use the TELRESTR command to restore the backup data."}),
    test_support::named_by(&LoadCase::name));

// Thousands of tiny records: each entry takes its record and a node of the data memory, which
// holds the most entries the limit lets in. Such a directory loads, records are added to it until
// it is full, and it is saved and loaded again whole.
struct TinyCase {
  const char* name;
  std::string file;
};

class TinyRecords : public TeleditTest, public ::testing::WithParamInterface<TinyCase> {};

// Three-letter names of their own (no name begins with another), after every name of the file.
std::string new_name(int i) { return {'Z', static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)}; }

TEST_P(TinyRecords, LoadTakeRecordsUpToTheLimitAndSaveWhole) {
  const TinyCase& c = GetParam();
  write_file("TEL.DAT", c.file);
  past_title();
  std::string expected = c.file;
  for (int i = 0; expected.size() < kLargestLimit; ++i) {
    type(new_name(i));
    key(pc::keys::kEnter);
    type("ab");
    fkey(10);
    expected += record_bytes(new_name(i), "AB", 1, "       ");
  }
  std::string full, notice;
  snapshot(full);
  type("zzz");
  key(pc::keys::kEnter);
  snapshot(notice);
  key(pc::keys::kEnter);
  fkey(10);
  key(pc::keys::kEsc);
  ASSERT_EQ(run(), 0) << pc_->stream(1);
  EXPECT_NE(full.find("Directory FULL"), std::string::npos) << full;
  EXPECT_NE(notice.find("Press Enter"), std::string::npos) << "no new record past the limit\n" << notice;
  EXPECT_EQ(read_file("TEL.DAT"), expected);

  std::string reloaded;
  pc_ = std::make_unique<HeadlessPc>();
  pc_->map_drive('C', dir_.string());
  past_title();
  snapshot(reloaded);
  key(pc::keys::kEsc);
  ASSERT_EQ(run(), 0);
  EXPECT_NE(reloaded.find(std::to_string(expected.size()) + " characters"), std::string::npos) << reloaded;
}

// 260 records of 14 bytes, the rest of 15.
std::string short_records(int count) {
  return repeated(record_of_length(14), 260) + repeated(record_of_length(15), count - 260);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TinyRecords,
    ::testing::Values(TinyCase{"2550 records, 37990 bytes", short_records(2550)},
                      TinyCase{"2555 records, 38065 bytes", short_records(2555)},
                      TinyCase{"3413 records of 12 bytes", repeated(record_of_length(12), 3413)}),
    test_support::named_by(&TinyCase::name));

// The most entries there can be: records of the shortest lengths up to a byte below the limit
// (3410 of 12 bytes and 3 of 13), and the longest anywhere among them. They take all the data
// memory but the form's: the record screen still opens.
struct MostCase {
  const char* name;
  std::string file;
};

class MostEntries : public TeleditTest, public ::testing::WithParamInterface<MostCase> {};

TEST_P(MostEntries, LeaveMemoryForTheRecordScreen) {
  write_file("TEL.DAT", GetParam().file);
  past_title();
  std::string main_screen, record_screen;
  snapshot(main_screen);
  type("last");
  key(pc::keys::kEnter);
  snapshot(record_screen);
  key(pc::keys::kEsc);
  key(pc::keys::kEsc);
  ASSERT_EQ(run(), 0) << pc_->stream(1);
  EXPECT_NE(main_screen.find("41040 characters"), std::string::npos) << main_screen;
  EXPECT_NE(record_screen.find("Existing record"), std::string::npos) << record_screen;
}

const std::string kShortest = repeated(record_of_length(12), 3410) + repeated(record_of_length(13), 3);
const std::string kLongest = record_of_length(81, "LAST");

INSTANTIATE_TEST_SUITE_P(
    Files, MostEntries,
    ::testing::Values(MostCase{"the longest last", kShortest + kLongest},
                      MostCase{"the longest first", kLongest + kShortest},
                      MostCase{"the longest in the middle",
                               kShortest.substr(0, 1700 * 12) + kLongest + kShortest.substr(1700 * 12)}),
    test_support::named_by(&MostCase::name));

// A record added in front of the others near the limit (a name that sorts first) leaves records
// behind the point where the directory crosses it. The editor saved it, so it opens it again whole.
TEST_F(TeleditTest, ARecordAddedInFrontNearTheLimitIsSavedAndLoadedWhole) {
  // 40959 bytes, the last record of 13: with 18 more in front, the size crosses the limit before it.
  const std::string file =
      repeated(record_of_length(81, "BAKER"), 505) + record_of_length(41, "BAKER") + record_of_length(13, "Z");
  write_file("TEL.DAT", file);
  past_title();
  type("able");
  key(pc::keys::kEnter);
  type("ab");
  fkey(10);
  fkey(10);
  key(pc::keys::kEsc);
  ASSERT_EQ(run(), 0) << pc_->stream(1);
  const std::string expected = record_bytes("ABLE", "AB", 1, "       ") + file;
  ASSERT_EQ(read_file("TEL.DAT"), expected);

  pc_ = std::make_unique<HeadlessPc>();
  pc_->map_drive('C', dir_.string());
  past_title();
  std::string main_screen, last_record;
  snapshot(main_screen);
  type("z");
  key(pc::keys::kEnter);
  snapshot(last_record);
  key(pc::keys::kEsc);
  key(pc::keys::kEsc);
  ASSERT_EQ(run(), 0) << pc_->stream(2);
  EXPECT_NE(main_screen.find("40977 characters"), std::string::npos) << main_screen;
  EXPECT_NE(main_screen.find("Directory FULL"), std::string::npos) << main_screen;
  EXPECT_NE(last_record.find("Existing record"), std::string::npos) << "the last record\n" << last_record;
  EXPECT_EQ(read_file("TEL.DAT"), expected) << "nothing changed by opening it";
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
