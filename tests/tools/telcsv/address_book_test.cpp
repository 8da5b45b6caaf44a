// The directory and real address books of the system: abook and khard read what telcsv writes
// with every name and number, the cards abook writes import with every entry, and round trips
// through TEL.DAT give back the same CSV and the same cards.
#include "tests/tools/telcsv/telcsv_rig.h"

namespace telcsv::test {
namespace {

// The name a card of ours shows: the initials as given names ("A.B."), then the last name.
std::string card_name(const std::vector<std::string>& e) {
  std::string given;
  for (char c : e[1]) given += std::string(1, c) + ".";
  return given.empty() ? e[0] : given + " " + e[0];
}
std::string card_number(const std::vector<std::string>& e) { return e[3].empty() ? e[2] : e[2] + " x" + e[3]; }

class AddressBooks : public TelcsvRig {};

TEST_F(AddressBooks, AbookReadsEveryNameAndNumber) {
  if (!installed("abook")) GTEST_SKIP() << "abook is not installed (./suite installs it)";
  int status = 1;
  shell("$TELCSV export BOOK.VCF", &status);
  ASSERT_EQ(status, 0);
  std::string book = shell("abook --convert --informat vcard --infile BOOK.VCF --outformat abook --outfile -");
  auto rows = entries();
  ASSERT_EQ(rows.size(), 28u);
  for (const auto& e : rows) {
    std::string section = "\nname=" + card_name(e) + "\nworkphone=" + card_number(e) + "\n";
    EXPECT_NE(book.find(section), std::string::npos) << section << "\nin\n" << book;
  }
}

TEST_F(AddressBooks, KhardReadsEveryNameAndNumberOfBothVersions) {
  if (!installed("khard")) GTEST_SKIP() << "khard is not installed (./suite installs it)";
  for (const char* version : {"3", "4"}) {
    // khard keeps an address book as a folder of cards, one to a file.
    std::filesystem::remove_all(at("book"));
    std::filesystem::create_directory(at("book"));
    write(std::string("khard.conf"),
          "[addressbooks]\n[[desk]]\npath = " + at("book") + "\n[general]\ndefault_action = list\n");
    int status = 1;
    shell(std::string("$TELCSV --vcard-version ") + version +
              " export ALL.VCF && " "awk '/^BEGIN:VCARD/{n++} {print > (\"book/card\" n \".vcf\")}' ALL.VCF",
          &status);
    ASSERT_EQ(status, 0);
    std::string phones = shell("khard -c khard.conf phone --parsable 2>&1");
    for (const auto& e : entries()) {
      std::string number = version[0] == '4' && e[3].size() && e[2].find(' ') == std::string::npos
                             ? e[2] + ";ext=" + e[3]  // a tel: address
                             : card_number(e);
      EXPECT_NE(phones.find(number + "\t" + card_name(e) + "\t"), std::string::npos)
          << version << ": " << number << " " << card_name(e) << "\nin\n"
          << phones;
    }
  }
}

TEST_F(AddressBooks, CardsAbookWritesImportWithEveryEntry) {
  if (!installed("abook")) GTEST_SKIP() << "abook is not installed (./suite installs it)";
  write("addressbook",
        "[format]\nprogram=abook\nversion=0.6.1\n\n"
        "[0]\nname=John Smith\nemail=john@example.com\nphone=+1 312 555 0000\nworkphone=555-1234\nnotes=Met at the fair\n\n"
        "[1]\nname=Anna Müller\nmobile=0171 2345678\n\n"
        "[2]\nname=Kim Lee Park\nworkphone=1(312)555-0199\nfax=4471\n\n"
        "[3]\nname=Zoë\nphone=12345\n");
  int status = 1;
  shell("abook --convert --informat abook --infile addressbook --outformat vcard --outfile BOOK.VCF", &status);
  ASSERT_EQ(status, 0);
  std::string said = shell("$TELCSV import BOOK.VCF 2>&1", &status);
  ASSERT_EQ(status, 0) << said;
  EXPECT_NE(said.find("6 entries imported"), std::string::npos) << said;
  std::string csv = shell("$TELCSV export -");
  for (const char* row :
       {"MÜLLER,A,0171 2345678,,", "PARK,KL,1(312)555-0199,,work", "PARK,KL,4471,,fax",
        "SMITH,J,+1 312 555 0000,,Met at the fair", "SMITH,J,555-1234,,Met at the fair",
        "ZOë,Z,12345,," /* no capital ë in code page 437; abook gives a one-word name as both names */})
    EXPECT_NE(csv.find(std::string(row) + "\r\n"), std::string::npos) << row << "\nin\n" << csv;
}

TEST_F(AddressBooks, RoundTripsKeepEveryField) {
  int status = 1;
  shell("$TELCSV export FIRST.CSV && rm TEL.DAT && $TELCSV import FIRST.CSV && $TELCSV export SECOND.CSV", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(read("SECOND.CSV"), read("FIRST.CSV"));
  for (const char* version : {"3", "4"}) {
    std::string v = version;
    shell("$TELCSV --vcard-version " + v +
              " export FIRST.VCF && rm -f TEL.DAT TEL.BAK && $TELCSV import FIRST.VCF && " "$TELCSV --vcard-version " +
              v + " export SECOND.VCF",
          &status);
    ASSERT_EQ(status, 0) << version;
    EXPECT_EQ(read("SECOND.VCF"), read("FIRST.VCF")) << version;
    EXPECT_EQ(read("FIRST.VCF").find("BEGIN:VCARD"), 0u);
  }
}

}  // namespace
}  // namespace telcsv::test
