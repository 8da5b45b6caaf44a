// telcsv: a directory out to CSV and back unchanged, imports that follow the editor's rules
// (upper case, trimming, lengths, insertion order, number formats, the limit), and bad rows
// refused with their line numbers while TEL.DAT stays as it was.
#include "tests/teledit/teledit_fixture.h"
#include "tools/telcsv/convert.h"

namespace teledit::test {
namespace {

const std::string kPrevious = record_bytes("OLD");

class Telcsv : public TeleditTest {
 protected:
  int telcsv(const std::string& tail) { return run_tool(telcsv::telcsv_main, tail, out_); }
  std::string out_;
};

TEST_F(Telcsv, ExportedDirectoryImportsUnchanged) {
  // In the insertion order, as the editor keeps a directory it built itself.
  const std::string directory =
      record_bytes("BAKER", "J ", 1, "5551234", "12", "desk, 2nd floor") +
      record_bytes("BROWN", "  ", 1, " 55 123") +  // parts right-aligned by a format change
      record_bytes("SMITH", "AB", 2, "3125550000") +
      record_bytes("SMITHERS", "  ", 3, std::string("123\0\0", 5), "", "say \"hi\"") +
      record_bytes("SMYTHE", "Q ", 3, "     ") +
      record_bytes("ZANE", "  ", 4, "00441234567890      ", "9");
  const std::string csv =
      "BAKER,J,1,555,1234,12,\"desk, 2nd floor\"\r\n"
      "BROWN,,1,\" 55\",\" 123\",,\r\n"
      "SMITH,AB,2,312,555,0000,,\r\n"
      "SMITHERS,,3,123,,\"say \"\"hi\"\"\"\r\n"
      "SMYTHE,Q,3,,,\r\n"
      "ZANE,,4,00441234567890,9,\r\n";
  write_file("TEL.DAT", directory);
  EXPECT_EQ(telcsv(" export OUT.CSV"), 0);
  EXPECT_EQ(out_, "6 entries written to OUT.CSV.\r\n");
  EXPECT_EQ(read_file("OUT.CSV"), csv);

  write_file("TEL.DAT", kPrevious);
  EXPECT_EQ(telcsv(" IMPORT out.csv"), 0);
  EXPECT_EQ(out_, "6 entries imported into TEL.DAT (" + std::to_string(directory.size()) +
                      " characters); the previous directory is TEL.BAK.\r\n");
  EXPECT_EQ(read_file("TEL.DAT"), directory);
  EXPECT_EQ(read_file("TEL.BAK"), kPrevious);
  EXPECT_FALSE(exists("TEL.$$$"));
}

TEST_F(Telcsv, ImportFollowsTheEditorsRules) {
  write_file("IN.CSV",
             "smith,b,1,555,1234,,\n"
             "  smithson , a ,1,555,1234,,\n"
             "\n"
             "smith,a,3,  123,,\n"
             "smith,c,3,,ext  ,note   \n"
             "smith, ,2,1,2,3,,\n");
  EXPECT_EQ(telcsv(" import IN.CSV"), 0) << out_;
  // A record goes in front of the first of its name group with greater initials; SMITHSON
  // counts as part of the SMITH group.
  EXPECT_EQ(read_file("TEL.DAT"), record_bytes("SMITH", "  ", 2, "1  2  3   ") +
                                      record_bytes("SMITH", "A ", 3, std::string("123\0\0", 5)) +
                                      record_bytes("SMITH", "B ") + record_bytes("SMITHSON", "A ") +
                                      record_bytes("SMITH", "C ", 3, "     ", "ext", "note"));
  EXPECT_NE(out_.find("5 entries imported into TEL.DAT"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("TEL.BAK"), std::string::npos) << "there was no previous directory";
}

TEST_F(Telcsv, BadRowsAreListedAndNothingIsWritten) {
  write_file("TEL.DAT", kPrevious);
  write_file("IN.CSV",
             "GOOD,,1,555,1234,,\r\n"
             ",A,1,555,1234,,\r\n"
             "ABCDEFGHIJKLMNOPQRSTU,,1,555,1234,,\r\n"
             "X,ABC,1,555,1234,,\r\n"
             "X,,5,555,1234,,\r\n"
             "X,,1,5555,1234,,\r\n"
             "X,,2,555,1234,,\r\n"
             "X,,1,555,1234,123456,\r\n"
             "X,,1,555,1234,,12345678901234567890123456789\r\n"
             "X,,1,555,1234,,\"open\r\n"
             "X,,1,555,1234,,tab\there\r\n"
             "\r\n"
             "X,,1\r\n"
             "X,,1,555,1234,,caf\xc3\xa9\r\n"
             "X,,3,123456,,\r\n");
  EXPECT_EQ(telcsv(" import IN.CSV"), 1);
  EXPECT_EQ(out_,
            "line 2: the last name must have 1 to 20 characters\r\n"
            "line 3: the last name must have 1 to 20 characters\r\n"
            "line 4: at most 2 initials\r\n"
            "line 5: the number format is not 1, 2, 3 or 4\r\n"
            "line 6: a number part is longer than 3 characters\r\n"
            "line 7: format 2 needs 8 fields, the row has 7\r\n"
            "line 8: the extension is longer than 5 characters\r\n"
            "line 9: the comments are longer than 28 characters\r\n"
            "line 10: unclosed or misplaced quote\r\n"
            "line 11: a field holds a character that is not printable\r\n"
            "line 13: format 1 needs 7 fields, the row has 3\r\n"
            "line 14: a field holds a character that is not printable\r\n"
            "line 15: a number part is longer than 5 characters\r\n"
            "Nothing imported: TEL.DAT is as it was.\r\n");
  EXPECT_EQ(read_file("TEL.DAT"), kPrevious);
  EXPECT_FALSE(exists("TEL.BAK"));
}

// As the editor adds records: while the directory is below 40960 characters, so the record that
// crosses the limit is taken and the one after it is not.
TEST_F(Telcsv, ImportStopsAtTheDirectoryLimit) {
  auto rows = [](int n) {
    std::string csv;
    for (int i = 0; i < n; ++i) {
      char name[21];
      std::snprintf(name, sizeof name, "NAME%016d", i);  // 20 characters: records of 80 bytes
      csv += std::string(name) + ",AB,4,01234567890123456789,12345,1234567890123456789012345678\n";
    }
    return csv;
  };
  write_file("IN.CSV", rows(512) + "SHORT,,3,1,,\n");  // 512 * 80 = 40960: the limit met exactly
  EXPECT_EQ(telcsv(" import IN.CSV"), 1);
  EXPECT_EQ(out_, "line 513: the directory is already at its limit of 40960 characters\r\n"
                  "Nothing imported: TEL.DAT is as it was.\r\n");

  write_file("IN.CSV", "SHORT,,3,1,,\n" + rows(512));  // 17 + 511 * 80 is below; the last crosses
  EXPECT_EQ(telcsv(" import IN.CSV"), 0) << out_;
  EXPECT_EQ(read_file("TEL.DAT").size(), 17u + 512 * 80);
}

TEST_F(Telcsv, RefusesWhatCannotBeDone) {
  struct Case {
    const char* name;
    const char* tail;
    std::string dat;  // empty: no TEL.DAT
    const char* said;
  };
  const Case cases[] = {
      {"export without a directory", " export OUT.CSV", "", "There is no TEL.DAT to export."},
      {"export of a damaged directory", " export OUT.CSV", std::string(1, '\x0B'),
       "TEL.DAT is damaged or too large: use TELRESTR to restore the backup."},
      {"import of a missing file", " import NONE.CSV", kPrevious, "Cannot read NONE.CSV."},
      {"import of an empty file", " import EMPTY.CSV", kPrevious, "No entries in EMPTY.CSV: TEL.DAT is as it was."},
      {"no command", "", kPrevious, "Usage: telcsv export FILE.CSV"},
      {"an unknown command", " merge A.CSV", kPrevious, "Usage: telcsv export FILE.CSV"},
  };
  write_file("EMPTY.CSV", "\r\n\r\n");
  for (const Case& c : cases) {
    std::filesystem::remove(path("TEL.DAT"));
    if (!c.dat.empty()) write_file("TEL.DAT", c.dat);
    EXPECT_EQ(telcsv(c.tail), 1) << c.name;
    EXPECT_NE(out_.find(c.said), std::string::npos) << c.name << "\n" << out_;
    EXPECT_FALSE(exists("OUT.CSV")) << c.name;
    if (!c.dat.empty()) {
      EXPECT_EQ(read_file("TEL.DAT"), c.dat) << c.name;
    }
  }
}

}  // namespace
}  // namespace teledit::test
