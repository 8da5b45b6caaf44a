// telcsv and CSV: a directory out and back unchanged, every layout read, the number's format by
// its shape, imports that follow the editor's rules (capitals, trimming, lengths, insertion
// order, the limit), and bad rows refused with their line (and column) while TEL.DAT stays as
// it was.
#include "tests/teledit/teledit_fixture.h"
#include "tools/telcsv/convert.h"

namespace teledit::test {
namespace {

const std::string kPrevious = record_bytes("OLD");

class Telcsv : public TeleditTest {
 protected:
  int telcsv(const std::string& tail) {
    return run_tool([](pc::Machine& m) { return telcsv::telcsv_main(m, {}); }, tail, out_);
  }
  std::string out_;
};

// The directory out with a header row and each number as the entry shows it, in UTF-8; the
// same text imports into the same directory.
TEST_F(Telcsv, ExportedDirectoryImportsUnchanged) {
  const std::string directory = record_bytes("BAKER", "J ", 1, "5551234", "12", "desk, 2nd floor") +
                                record_bytes("BROWN", "  ", 1, " 55 123") +  // parts right-aligned by a format change
                                record_bytes("M\x9ALLER", "\x9A ", 2, "3125550000", "", "caf\x82") +
                                record_bytes("SMITHERS", "  ", 3, std::string("123\0\0", 5), "", "say \"hi\"") +
                                record_bytes("SMYTHE", "Q ", 1, "       ") +
                                record_bytes("ZANE", "  ", 4, "00441234567890      ", "9");
  const std::string csv =
      "last name,initials,number,extension,comments\r\n"
      "BAKER,J,555-1234,12,\"desk, 2nd floor\"\r\n"
      "BROWN,,\" 55- 123\",,\r\n"
      "M\xc3\x9cLLER,\xc3\x9c,1(312)555-0000,,caf\xc3\xa9\r\n"
      "SMITHERS,,123,,\"say \"\"hi\"\"\"\r\n"
      "SMYTHE,Q,,,\r\n"
      "ZANE,,00441234567890,9,\r\n";
  write_file("TEL.DAT", directory);
  EXPECT_EQ(telcsv(" export OUT.CSV"), 0);
  EXPECT_EQ(out_, "6 entries written to OUT.CSV.\r\n");
  EXPECT_EQ(read_file("OUT.CSV"), csv);

  write_file("TEL.DAT", kPrevious);
  EXPECT_EQ(telcsv(" IMPORT out.csv"), 0) << tool_errors;
  EXPECT_EQ(out_, "6 entries imported into TEL.DAT (" + std::to_string(directory.size()) +
                      " characters); the previous directory is TEL.BAK.\r\n");
  EXPECT_EQ(read_file("TEL.DAT"), directory);
  EXPECT_EQ(read_file("TEL.BAK"), kPrevious);
  EXPECT_FALSE(exists("TEL.$$$"));
}

// The format of an entry's number follows from how it is written; a long number past 20
// characters keeps only what counts.
TEST_F(Telcsv, TheNumbersShapeChoosesItsFormat) {
  struct Case {
    const char* written;
    std::string stored;  // the record's number format and bytes
  };
  const Case cases[] = {
      {"555-1234", std::string("\x01") + "5551234"},
      {"555-12", std::string("\x01") + "55512  "},
      {"1(312)555-0000", std::string("\x02") + "3125550000"},
      {"4471", std::string("\x03") + std::string("4471\0", 5)},
      {"12345", std::string("\x03") + "12345"},
      {"+44 20 7946 0958", std::string("\x04") + "+44 20 7946 0958    "},
      {"+1 (312) 555-0000 / 12 34 5", std::string("\x04") + "+1312555000012345   "},
      {"", std::string("\x01") + "       "},
  };
  for (const Case& c : cases) {
    write_file("IN.CSV", std::string("A,,\"") + c.written + "\",,\n");
    ASSERT_EQ(telcsv(" import IN.CSV"), 0) << c.written << "\n" << tool_errors;
    std::string dat = read_file("TEL.DAT");
    EXPECT_EQ(dat.substr(5, c.stored.size()), c.stored) << c.written;
  }
}

// With or without the header, in any column order, after a byte-order mark; and rows of the
// earlier layout, number format and parts.
TEST_F(Telcsv, ReadsEveryLayout) {
  const std::string expected = record_bytes("BAKER", "J ", 1, "5551234", "12", "desk") +
                               record_bytes("SMITH", "AB", 2, "3125550000");
  const char* const layouts[] = {
      "last name,initials,number,extension,comments\r\nBAKER,J,555-1234,12,desk\r\nSMITH,AB,1(312)555-0000,,\r\n",
      "\xEF\xBB\xBF" "Comments, Last Name ,Number,Initials,Extension\n"
      "desk,baker,555-1234,j,12\n,smith,1(312)555-0000,ab,\n",
      "BAKER,J,555-1234,12,desk\nSMITH,AB,1(312)555-0000,,\n",
      "BAKER,J,1,555,1234,12,desk\nSMITH,AB,2,312,555,0000,,\n",
  };
  for (const char* text : layouts) {
    write_file("IN.CSV", text);
    EXPECT_EQ(telcsv(" import IN.CSV"), 0) << text << "\n" << tool_errors;
    EXPECT_EQ(read_file("TEL.DAT"), expected) << text;
  }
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
             "X,,123456789012345678901,,\r\n"
             "X,,1,555,1234,,euro \xe2\x82\xac\r\n"
             "X,,3,123456,,\r\n"
             "X,,1,555,1234,,\xff\r\n");
  EXPECT_EQ(telcsv(" import IN.CSV"), 1);
  EXPECT_EQ(tool_errors,
            "line 2: no last name\r\n"
            "line 3: the last name \"ABCDEFGHIJKLMNOPQRSTU\" is longer than 20 characters\r\n"
            "line 4: more than 2 initials\r\n"
            "line 5: the number format is not 1, 2, 3 or 4\r\n"
            "line 6: a number part is longer than 3 characters\r\n"
            "line 7: format 2 needs 8 fields, the row has 7\r\n"
            "line 8: the extension is longer than 5 characters\r\n"
            "line 9: the comments are longer than 28 characters\r\n"
            "line 10: unclosed or misplaced quote\r\n"
            "line 11, column 19: the character U+0009 is a control character\r\n"
            "line 13: the number \"123456789012345678901\" fits no number format (at most 20 characters)\r\n"
            "line 14, column 21: the character U+20AC has no code page 437 form\r\n"
            "line 15: a number part is longer than 5 characters\r\n"
            "line 16, column 16: byte FF is not UTF-8\r\n"
            "Nothing imported: TEL.DAT is as it was.\r\n");
  EXPECT_EQ(out_, "");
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
  EXPECT_EQ(
      tool_errors,
      "entry 513: the directory would pass its limit of 40960 characters\r\n" "Nothing imported: TEL.DAT is as it was.\r\n");

  write_file("IN.CSV", "ABLE,,3,1,,\n" + rows(512));  // 16 + 511 * 80 is below; the last crosses
  EXPECT_EQ(telcsv(" import IN.CSV"), 0) << out_;
  EXPECT_EQ(read_file("TEL.DAT").size(), 16u + 512 * 80);
}

// Entries go in at their place: taken in the file's order while below the limit, they can stand
// in the directory's order behind the point where the size crosses the limit. All of them but
// the largest stay below it, so the editor opens the directory whole, and it is exported again.
TEST_F(Telcsv, ImportsEntriesBehindWhereTheDirectoryCrossesItsLimit) {
  std::string csv = "ZULU,,3,1,,\n";  // 16 bytes, at the end of the directory
  for (int i = 0; i < 512; ++i) {
    char name[21];
    std::snprintf(name, sizeof name, "NAME%016d", i);  // 20 characters: records of 80 bytes
    csv += std::string(name) + ",AB,4,01234567890123456789,12345,1234567890123456789012345678\n";
  }
  write_file("IN.CSV", csv);  // 16 + 511 * 80 is below: the 512th is taken, and 512 * 80 meet the limit before ZULU
  ASSERT_EQ(telcsv(" import IN.CSV"), 0) << tool_errors;
  EXPECT_EQ(out_, "513 entries imported into TEL.DAT (40976 characters).\r\n");
  EXPECT_EQ(read_file("TEL.DAT").substr(512 * 80, 6), "\x10\x04ZULU") << "the last record";
  ASSERT_EQ(telcsv(" export OUT.CSV"), 0) << tool_errors;
  EXPECT_EQ(out_, "513 entries written to OUT.CSV.\r\n");
  std::string main_screen;
  past_title();
  snapshot(main_screen);
  key(pc::keys::kEsc);
  EXPECT_EQ(run(), 0) << pc_->stream(2);
  EXPECT_NE(main_screen.find("40976 characters"), std::string::npos) << main_screen;
}

// Thousands of the shortest entries an import makes (13 bytes): the editor opens what it wrote.
TEST_F(Telcsv, ImportOfThousandsOfTinyEntriesOpensInTheEditor) {
  std::string csv;
  for (int i = 0; i < 3151; ++i) csv += "A,,1,,\n";  // 3150 * 13 is below the limit; the last crosses it
  write_file("IN.CSV", csv);
  ASSERT_EQ(telcsv(" import IN.CSV"), 0) << tool_errors;
  EXPECT_EQ(out_, "3151 entries imported into TEL.DAT (40963 characters).\r\n");
  std::string main_screen;
  past_title();
  snapshot(main_screen);
  key(pc::keys::kEsc);
  EXPECT_EQ(run(), 0) << pc_->stream(1);
  EXPECT_NE(main_screen.find("40963 characters"), std::string::npos) << main_screen;
  EXPECT_NE(main_screen.find("Directory FULL"), std::string::npos) << main_screen;
}

// A count of one in the report is in the singular.
TEST_F(Telcsv, ReportsCountOneEntryInTheSingular) {
  struct Case {
    std::string csv;
    const char* imported;
    const char* exported;
  };
  const Case cases[] = {
      {"BAKER,J,555-1234,,\n", "1 entry imported into TEL.DAT", "1 entry written to OUT.CSV."},
      {"BAKER,J,555-1234,,\nSMITH,,,,\n", "2 entries imported into TEL.DAT", "2 entries written to OUT.CSV."},
  };
  for (const Case& c : cases) {
    write_file("IN.CSV", c.csv);
    ASSERT_EQ(telcsv(" import IN.CSV"), 0) << tool_errors;
    EXPECT_EQ(out_.rfind(c.imported, 0), 0u) << out_;
    ASSERT_EQ(telcsv(" export OUT.CSV"), 0) << tool_errors;
    EXPECT_EQ(out_, std::string(c.exported) + "\r\n");
  }
}

TEST_F(Telcsv, RefusesWhatCannotBeDone) {
  struct Case {
    const char* name;
    const char* tail;
    std::string dat;  // empty: no TEL.DAT
    int status;  // 1 refused, 2 a command line it cannot use
    const char* said;
  };
  const Case cases[] = {
      {"export without a directory", " export OUT.CSV", "", 1, "There is no TEL.DAT to export."},
      {"export of a damaged directory", " export OUT.CSV", std::string(1, '\x0B'), 1,
       "TEL.DAT is damaged or too large: use TELRESTR to restore the backup."},
      {"import of a missing file", " import NONE.CSV", kPrevious, 1, "Cannot read NONE.CSV."},
      {"import of an empty file", " import EMPTY.CSV", kPrevious, 1, "No entries in EMPTY.CSV: TEL.DAT is as it was."},
      {"no command", "", kPrevious, 2,
       "telcsv: no command: export, import or sync\r\nUsage: telcsv [--format csv|vcard]"},
      {"an unknown command", " merge A.CSV", kPrevious, 2, "telcsv: unknown command merge\r\nUsage: telcsv"},
      {"no file", " export", kPrevious, 2, "telcsv: export needs a FILE\r\nUsage: telcsv"},
      {"no folder", " sync", kPrevious, 2, "telcsv: sync needs a FOLDER\r\nUsage: telcsv"},
      {"an unknown format", " --format ldif export OUT.CSV", kPrevious, 2,
       "telcsv: --format is csv or vcard, not ldif\r\nUsage: telcsv"},
      {"a format not given", " export OUT.CSV --format", kPrevious, 2,
       "telcsv: --format needs csv|vcard\r\nUsage: telcsv"},
      {"an unknown version", " --vcard-version=2 export OUT.VCF", kPrevious, 2,
       "telcsv: --vcard-version is 3 or 4, not 2\r\nUsage: telcsv"},
      {"an unknown option", " --fast export OUT.CSV", kPrevious, 2, "telcsv: unknown option --fast\r\nUsage: telcsv"},
  };
  write_file("EMPTY.CSV", "\r\n\r\n");
  for (const Case& c : cases) {
    std::filesystem::remove(path("TEL.DAT"));
    if (!c.dat.empty()) write_file("TEL.DAT", c.dat);
    EXPECT_EQ(telcsv(c.tail), c.status) << c.name;
    EXPECT_NE(tool_errors.find(c.said), std::string::npos) << c.name << "\n" << tool_errors;
    EXPECT_EQ(out_, "") << c.name;
    EXPECT_FALSE(exists("OUT.CSV")) << c.name;
    if (!c.dat.empty()) {
      EXPECT_EQ(read_file("TEL.DAT"), c.dat) << c.name;
    }
  }
}

}  // namespace
}  // namespace teledit::test
