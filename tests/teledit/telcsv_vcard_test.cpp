// telcsv and vCards: the cards written for each version, a round trip through TEL.DAT that keeps
// every card, cards as address books write them (older versions, folding, escapes, several
// numbers to a card), and cards that cannot be stored named with the reason.
#include "tests/teledit/teledit_fixture.h"
#include "tools/telcsv/convert.h"

namespace teledit::test {
namespace {

const std::string kDirectory = record_bytes("BAKER", "J ", 1, "5551234", "12", "desk; 2nd floor, back") +
                               record_bytes(
                                   "M\x9A" "LLER", "AB", 2, "3125550000", "", std::string(28, '\xB0')) +
                               record_bytes("ZANE", "  ", 4, "+44 20 7946 0958    ");

class TelcsvVcard : public TeleditTest {
 protected:
  int telcsv(const std::string& tail) {
    return run_tool([](pc::Machine& m) { return telcsv::telcsv_main(m, {}); }, tail, out_);
  }
  std::string out_;
};

TEST_F(TelcsvVcard, WritesOneCardPerEntry) {
  write_file("TEL.DAT", kDirectory);
  ASSERT_EQ(telcsv(" export OUT.VCF"), 0) << tool_errors;
  EXPECT_EQ(out_, "3 entries written to OUT.VCF.\r\n");
  const std::string shade = [] {
    std::string s;
    for (int i = 0; i < 28; ++i) s += "\xE2\x96\x91";  // ░, three bytes each: the line is folded
    return s;
  }();
  std::string cards = read_file("OUT.VCF");
  const std::string expected_start = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:BAKER;J.;;;\r\nFN:J. BAKER\r\nUID:desk-tel-";
  EXPECT_EQ(cards.substr(0, expected_start.size()), expected_start);
  for (const std::string& line :
       {std::string("TEL;TYPE=WORK,VOICE:555-1234 x12\r\nNOTE:desk\\; 2nd floor\\, back\r\nEND:VCARD\r\n"),
        std::string("N:M\xC3\x9CLLER;A.B.;;;\r\nFN:A.B. M\xC3\x9CLLER\r\n"),
        std::string("TEL;TYPE=WORK,VOICE:1(312)555-0000\r\nNOTE:") + shade.substr(0, 69) + "\r\n " + shade.substr(69) +
            "\r\n",
        std::string("N:ZANE;;;;\r\nFN:ZANE\r\n"), std::string("TEL;TYPE=WORK,VOICE:+44 20 7946 0958\r\nEND:VCARD\r\n")})
    EXPECT_NE(cards.find(line), std::string::npos) << line << "\nin\n" << cards;

  ASSERT_EQ(telcsv(" --vcard-version 4 --format vcard export OUT.TXT"), 0) << tool_errors;
  cards = read_file("OUT.TXT");
  EXPECT_NE(cards.find("VERSION:4.0\r\n"), std::string::npos);
  EXPECT_NE(cards.find("TEL;VALUE=uri;TYPE=\"work,voice\":tel:555-1234;ext=12\r\n"), std::string::npos) << cards;
  EXPECT_NE(cards.find("TEL;VALUE=text;TYPE=\"work,voice\":+44 20 7946 0958\r\n"), std::string::npos) << cards;
}

TEST_F(TelcsvVcard, ARoundTripKeepsEveryCard) {
  for (const char* version : {"3", "4"}) {
    write_file("TEL.DAT", kDirectory);
    ASSERT_EQ(telcsv(std::string(" --vcard-version ") + version + " export FIRST.VCF"), 0) << tool_errors;
    std::filesystem::remove(path("TEL.DAT"));
    ASSERT_EQ(telcsv(" import FIRST.VCF"), 0) << tool_errors;
    EXPECT_EQ(read_file("TEL.DAT"), kDirectory) << version;
    ASSERT_EQ(telcsv(std::string(" --vcard-version ") + version + " export SECOND.VCF"), 0) << tool_errors;
    EXPECT_EQ(read_file("SECOND.VCF"), read_file("FIRST.VCF")) << version;
  }
}

TEST_F(TelcsvVcard, ReadsCardsAsAddressBooksWriteThem) {
  write_file("BOOK.VCF",
             // Version 2.1 without a VERSION line, bare types, two numbers, no note.
             "begin:vcard\nFN:John Smith\nN:Smith;John\nTEL;HOME:+1 312 555 0000\nTEL;WORK:555-1234\n"
             "EMAIL;PREF;INTERNET:john@example.com\nend:vcard\n\n"
             // Quoted-printable with a soft break, a folded line, a group name.
             "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Anna=\r\n;Lena\r\n"
             "item1.TEL;CELL:0171 2\r\n 345678\r\nNOTE:Met at\\nthe fair\r\nEND:VCARD\r\n"
             // Version 4 with a tel: address, its extension, and only a formatted name.
             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Kim Lee Park\r\nTEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-555-0100;ext=7\r\n"
             "END:VCARD\r\n"
             // A card without a number.
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;;;;\r\nEND:VCARD\r\n");
  ASSERT_EQ(telcsv(" import BOOK.VCF"), 0) << tool_errors;
  EXPECT_EQ(out_,
            "5 entries imported into TEL.DAT (" + std::to_string(read_file("TEL.DAT").size()) + " characters).\r\n");
  EXPECT_EQ(read_file("TEL.DAT"),
            record_bytes("DOE", "  ", 1, "       ") +
                record_bytes("M\x9A" "LLER", "AL", 4, "0171 2345678        ", "", "Met at the fair") +
                record_bytes("PARK", "KL", 4, "+1-555-0100         ", "7") +
                record_bytes("SMITH", "J ", 4, "+1 312 555 0000     ", "", "home") +
                record_bytes("SMITH", "J ", 1, "5551234", "", "work"))
      << "a note's lines become one; each number of a card is an entry";
}

TEST_F(TelcsvVcard, CardsThatCannotBeStoredAreNamed) {
  write_file("TEL.DAT", record_bytes("OLD"));
  write_file("BAD.VCF",
             "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:nobody@example.com\r\nEND:VCARD\r\n"
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Long;;;;\r\nTEL:+1 312 555 0000 0000 0000 0000\r\nEND:VCARD\r\n"
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Euro;;;;\r\nNOTE:5 \xE2\x82\xAC\r\nEND:VCARD\r\n"
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Good;;;;\r\nEND:VCARD\r\n"
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cut;;;;\r\n");
  EXPECT_EQ(telcsv(" import BAD.VCF"), 1);
  EXPECT_EQ(tool_errors,
            "card 1 (line 1): no name\r\n"
            "card 2 (line 5, LONG): the number \"+1 312 555 0000 0000 0000 0000\" fits no number format (at most 20 "
            "characters)\r\n"
            "card 3 (line 10, EURO): line 13, NOTE column 3: the character U+20AC has no code page 437 form\r\n"
            "card 5 (line 19): no END:VCARD\r\n"
            "Nothing imported: TEL.DAT is as it was.\r\n");
  EXPECT_EQ(read_file("TEL.DAT"), record_bytes("OLD"));
}

}  // namespace
}  // namespace teledit::test
