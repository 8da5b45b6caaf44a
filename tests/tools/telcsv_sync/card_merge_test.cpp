// A card's mapped entry, and a changed entry written into a card: only the mapped properties
// change, everything else (UID, e-mail, other numbers, folding, line ends, groups) stays as found.
#include "tools/telcsv/card_merge.h"

#include "tests/tools/telcsv_sync/sync_entries.h"

namespace telcsv::test {
namespace {

// Another program's card: a folded photo line, an e-mail, a second number, a group, CR LF.
const std::string kCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\r\n"
    "N:Baker;John;Q;;\r\n"
    "FN:John Q. Baker\r\n"
    "item1.TEL;TYPE=cell:555-1234 x12\r\n"
    "TEL;TYPE=home:+44 20 7946 0958\r\n"
    "EMAIL:john@example.org\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:MIICajCCAdOgAwIBAgICBEUwDQYJKoZIhvcNAQEEBQAwdzELMAkGA1UEBhMCVVMxLDAqBgNVBAo\r\n"
    " TI05ldHNjYXBlIENvbW11bmljYXRpb25zIENvcnBvcmF0aW9uMRwwGgYDVQQLExNJbmZvcm1h\r\n"
    "NOTE:Front desk\r\n"
    "END:VCARD\r\n";

// Swaps the first occurrence of `from` only, so an expected card is the source card with one
// visible edit. A `from` that isn't in the text fails the test at once instead of leaving the card
// silently unedited.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // The guard keeps the run going after the failure above: std::string::replace throws
  // std::out_of_range when given npos as its position.
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Three outcomes are covered: an entry the directory can hold, an entry that is mapped but not
// holdable (a name without a TEL), and a card that gives no entry. In `kCard` the first TEL,
// "555-1234 x12", splits into number 555-1234 and extension 12, and the later home number plays no
// part.
TEST(CardEntry, MapsTheNameTheFirstNumberAndTheNote) {
  struct Case {
    std::string card;
    bool mapped, holdable;
    std::string last_name, number, extension, comments, reason;
  } cases[] = {
      {kCard, true, true, "BAKER", "555-1234", "12", "Front desk", ""},
      {"BEGIN:VCARD\nVERSION:4.0\nFN:Ann Lee\nTEL;VALUE=uri:tel:4471;ext=9\nEND:VCARD\n", true, true, "LEE", "4471",
       "9", "", ""},
      {"BEGIN:VCARD\r\nFN:Ann Lee\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n", true, false, "LEE", "", "", "",
       "no number"},
      {"BEGIN:VCARD\r\nFN:Ann Lee\r\nTEL:+44 (0) 20 7946 0958 1234 5678 9012\r\nEND:VCARD\r\n", false, false, "", "",
       "", "", "the number \"+44 (0) 20 7946 0958 1234 5678 9012\" fits no number format (at most 20 characters)"},
      {"BEGIN:VCARD\r\nEMAIL:ann@example.org\r\nTEL:4471\r\nEND:VCARD\r\n", false, false, "", "", "", "", "no name"},
      {"BEGIN:VCARD\r\nFN:Ann Lee\r\nTEL:4471\r\nNOTE:\xE2\x82\xAC\r\nEND:VCARD\r\n", false, false, "", "", "", "",
       "NOTE column 1: the character U+20AC has no code page 437 form"},
  };
  for (const Case& c : cases) {
    CardMapping m = card_entry(parse_card(c.card));
    SCOPED_TRACE(c.card);
    EXPECT_EQ(m.mapped, c.mapped);
    EXPECT_EQ(m.holdable, c.holdable);
    // Compared for every row: an entry that can be held must come with an empty reason, and a
    // mapped one that cannot must still say why.
    EXPECT_EQ(m.reason, c.reason);
    // Without a mapping only the flags and the reason count; the empty texts in those rows are not
    // compared.
    if (!c.mapped) continue;
    EntryText e = entry_text(m.fields);
    EXPECT_EQ(e.last_name, c.last_name);
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(e.extension, c.extension);
    EXPECT_EQ(e.comments, c.comments);
  }
}

TEST(MergedCard, RewritesOnlyWhatTheEntryChanged) {
  struct Case {
    const char* what;
    std::string card;
    // The whole entry wanted, not a list of changes, so an empty field means removal. An empty
    // extension takes away " x12" and empty comments take the NOTE line, but an empty number
    // leaves the TEL line with no value.
    teledit::RecordFields fields;
    // The full text, so an untouched property must match byte for byte. With BAKER unchanged,
    // "N:Baker;John;Q;;" keeps its case and full first name; a new last name rewrites both N and
    // FN, with initials in place of John.
    std::string expected;
  } cases[] = {
      {"nothing", kCard, entry("BAKER", "JQ", "555-1234", "12", "Front desk"), kCard},
      {"the number", kCard, entry("BAKER", "JQ", "555-9876", "12", "Front desk"),
       replaced(kCard, "item1.TEL;TYPE=cell:555-1234 x12", "item1.TEL;TYPE=cell:555-9876 x12")},
      {"the extension gone", kCard, entry("BAKER", "JQ", "555-1234", "", "Front desk"),
       replaced(kCard, "item1.TEL;TYPE=cell:555-1234 x12", "item1.TEL;TYPE=cell:555-1234")},
      {"the number gone", kCard, entry("BAKER", "JQ", "", "", "Front desk"),
       replaced(kCard, "item1.TEL;TYPE=cell:555-1234 x12", "item1.TEL;TYPE=cell:")},
      {"the name", kCard, entry("BAKER-SMITH", "JQ", "555-1234", "12", "Front desk"),
       replaced(replaced(kCard, "N:Baker;John;Q;;", "N:BAKER-SMITH;J.Q.;;;"), "FN:John Q. Baker",
                "FN:J.Q. BAKER-SMITH")},
      {"the comments gone", kCard, entry("BAKER", "JQ", "555-1234", "12", ""),
       replaced(kCard, "NOTE:Front desk\r\n", "")},
      {"comments on a card without a note",
       "BEGIN:VCARD\nVERSION:4.0\nUID:x\nFN:Ann Lee\nTEL;VALUE=uri;TYPE=cell:tel:4471\nEND:VCARD\n",
       entry("LEE", "A", "4472", "", "Gate, north"),
       "BEGIN:VCARD\nVERSION:4.0\nUID:x\nFN:Ann Lee\nTEL;VALUE=uri;TYPE=cell:tel:4472\nNOTE:Gate\\, north\nEND:VCARD\n"},
      {"a tel: address that cannot hold the number",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nTEL;VALUE=uri;TYPE=cell:tel:4471\r\nEND:VCARD\r\n",
       entry("LEE", "A", "+44 20 7946 0958"),
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nTEL;VALUE=text;TYPE=\"work,voice\":+44 20 7946 0958\r\nEND:VCARD\r\n"},
      {"a quoted-printable note",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nTEL:4471\r\nNOTE;ENCODING=QUOTED-PRINTABLE:Gate=\r\n house\r\nEND:VCARD\r\n",
       entry("LEE", "A", "4471", "", "Gate"),
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nTEL:4471\r\nNOTE:Gate\r\nEND:VCARD\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string merged = merged_card(parse_card(c.card), c.fields);
    EXPECT_EQ(merged, c.expected);
    // Mapping the merged text back must give the same record bytes, so a merge that looks right
    // but reads back as another entry fails here.
    EXPECT_EQ(record(card_entry(parse_card(merged)).fields), record(c.fields)) << "the card maps to the entry";
  }
}

TEST(MergedCard, ANewCardMapsToItsEntry) {
  // The texts are code page 437 bytes: 0x9A is U+00DC, which the card must carry as the UTF-8
  // bytes C3 9C. Each 0xB0 of the comments takes three bytes in UTF-8, so 28 characters become 84
  // bytes and must come back as 28.
  teledit::RecordFields f = entry("M\x9ALLER", "AB", "1(312)555-0000", "7", std::string(28, '\xB0'));
  std::string card = new_card(f, "1234-uid");
  EXPECT_TRUE(card.starts_with("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:1234-uid\r\nN:M\xC3\x9CLLER;A.B.;;;\r\n")) << card;
  EXPECT_TRUE(card.ends_with("END:VCARD\r\n"));
  // An entry without a number: its card has an empty TEL, and the directory takes it back.
  teledit::RecordFields blank = entry("SMYTHE", "Q", "");
  std::string blank_card = new_card(blank, "5678-uid");
  // The empty TEL has to be there: a card with no TEL at all maps with "no number" and is not
  // holdable, as the table for `card_entry` shows.
  EXPECT_NE(blank_card.find("\r\nTEL;TYPE=WORK,VOICE:\r\n"), std::string::npos) << blank_card;
  for (const auto& [text, fields] : {std::pair{card, f}, std::pair{blank_card, blank}}) {
    CardMapping m = card_entry(parse_card(text));
    EXPECT_TRUE(m.holdable) << text;
    EXPECT_EQ(record(m.fields), record(fields)) << text;
  }
}

}  // namespace
}  // namespace telcsv::test
