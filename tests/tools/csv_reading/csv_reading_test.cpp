// CSV read as RFC 4180 has it: quoted fields over lines, doubled quotes, CR LF or LF; a header
// that settles the layout whatever columns it names, and refuses the columns it cannot be read
// by; problems named by the line their record begins on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/telcsv/csv_table.h"

namespace {

using namespace std::string_literals;

// A record as the tests write it: last name|initials|format|number|extension|comments.
std::string shown(const teledit::RecordFields& f) {
  // Feeds CSV text held in the tests to read_csv and compares what comes back as plain strings.
  // The function read gathers records and errors from one call, and shown flattens each record
  // into a line with bars. Tables of good input go through expect_read, which wants no error at
  // all; the table of problems compares the errors alone. Numbers are shown with their filling:
  // seven blanks for a missing one, zero bytes after a short one of format 3.
  return f.last_name + "|" + std::string(f.initials, 2) + "|" + std::to_string(f.format) + "|" + f.number + "|" +
         f.extension + "|" + f.comments;
}

struct Read {
  std::vector<std::string> records, errors;
};
Read read(const std::string& text) {
  std::vector<teledit::RecordFields> records;
  Read r;
  telcsv::read_csv(text, records, r.errors);
  for (const teledit::RecordFields& f : records) r.records.push_back(shown(f));
  return r;
}

struct Case {
  const char* name;
  std::string text;
  // An expected record with a zero byte in it needs the s suffix; as a plain literal, "4471\0||"
  // would end after 4471.
  std::vector<std::string> records;
};
void expect_read(const Case& c) {
  SCOPED_TRACE(c.name);
  Read r = read(c.text);
  // Checked before the records, so that a refused text shows its reasons in the failure.
  EXPECT_EQ(r.errors, std::vector<std::string>{});
  EXPECT_EQ(r.records, c.records);
}

TEST(CsvReading, QuotedFieldsGoOnOverLines) {
  const std::string header = "last name,initials,number,extension,comments\r\n";
  // A line break inside quotes becomes one blank, whether LF or CR LF, so the two breaks in
  // "a\n\nb" leave two. In the earlier layout the third field is the number format and the number
  // comes in two fields: 1, 555 and 1234 give format 1 and 5551234.
  const Case cases[] = {
      {"a comment over two lines, LF",
       header + "BAKER,J,555-1234,12,\"Front\ndesk\"\nSMITH,,4471,,\n",
       {"BAKER|J |1|5551234|12|Front desk", "SMITH|  |3|4471\0||"s}},
      {"a comment over two lines, CR LF",
       header + "BAKER,J,555-1234,12,\"Front\r\ndesk\"\r\n",
       {"BAKER|J |1|5551234|12|Front desk"}},
      {"over three lines, the last field", header + "BAKER,J,,,\"a\n\nb\"", {"BAKER|J |1|       ||a  b"}},
      {"a name over lines, commas and quotes inside",
       header + "\"BA\nKER\",J,,,\"say \"\"hi\"\", then, go\"\r\n",
       {"BA KER|J |1|       ||say \"hi\", then, go"}},
      {"doubled quotes alone", "\"\"\"Q\"\"\",,,,\n", {"\"Q\"|  |1|       ||"}},
      {"a quote inside an unquoted field is a character", "X,,,,5\" disk\n", {"X|  |1|       ||5\" disk"}},
      {"without a header, the earlier layout",
       "BAKER,J,1,555,1234,12,\"Front\ndesk\"\n",
       {"BAKER|J |1|5551234|12|Front desk"}},
  };
  for (const Case& c : cases) expect_read(c);
}

TEST(CsvReading, TheHeaderSettlesTheLayout) {
  // Column names match in any case and with blanks around them. A row may stop short of the
  // header's columns, which leaves the rest empty, or run past them with empty or blank fields; a
  // filled field there is an error, as the next test shows.
  const Case cases[] = {
      // A one-digit number under a header is a number, not the earlier layout's number format.
      {"three columns",
       "last name,initials,number\nBAKER,J,5\nSMITH,AB,555-1234\n",
       {"BAKER|J |3|5\0\0\0\0||"s, "SMITH|AB|1|5551234||"}},
      {"another order, names as spreadsheets write them",
       "Number , LAST NAME,Comments\r\n555-1234,baker,desk\r\n",
       {"BAKER|  |1|5551234||desk"}},
      {"the last name alone", "last name\nBAKER\n", {"BAKER|  |1|       ||"}},
      {"short rows and empty fields past the columns",
       "last name,number\nBAKER\nSMITH,4471,, \n",
       {"BAKER|  |1|       ||", "SMITH|  |3|4471\0||"s}},
      // The blank a line break becomes: "last name" written over two lines.
      {"a header over lines", "\"last\nname\",number\nBAKER,4471\n", {"BAKER|  |3|4471\0||"s}},
  };
  for (const Case& c : cases) expect_read(c);
}

TEST(CsvReading, ProblemsAreNamedByTheLineTheirRecordBeginsOn) {
  struct Problem {
    const char* name;
    std::string text;
    std::vector<std::string> errors;
  };
  const Problem cases[] = {
      {"an unknown column and a missing one",
       "Name,Phone,initials\nBAKER,555-1234,J\n",
       {"line 1: the header names a column \"Name\", which is none of last name, initials, number, extension, comments",
        "line 1: the header names a column \"Phone\", which is none of last name, initials, number, extension, comments",
        "line 1: the header has no column \"last name\", which every entry needs"}},
      {"a column of another program",
       "last name,email\nBAKER,b@example.com\n",
       {"line 1: the header names a column \"email\", which is none of last name, initials, number, extension, " "comments"}},
      {"a column named twice", "last name,number,Number\n", {"line 1: the header names the column \"number\" twice"}},
      {"a column without a name", "last name,,number\n", {"line 1: the header's column 2 has no name"}},
      {"a field past the header's columns",
       "last name,number\nBAKER,4471,desk\n",
       {"line 2: field 3 is past the header's 2 columns"}},
      {"a record after a multi-line one",
       "last name,comments\nA,\"one\ntwo\nthree\"\n,none\n",
       {"line 5: no last name"}},
      {"a quote left open at the end",
       "last name,comments\nA,fine\nB,\"open\nC,more\n",
       {"line 3: unclosed or misplaced quote"}},
      {"text after a closing quote, lines on",
       "last name,comments\nA,\"one\ntwo\"x\nB,\"ok\"\n",
       {"line 2: unclosed or misplaced quote"}},
      {"a character on a record's second line",
       "last name,comments\nA,\"one\ntwo \xe2\x82\xac\"\n,x\n",
       {"line 3, column 5: the character U+20AC has no code page 437 form", "line 4: no last name"}},
      {"a long comment over lines",
       "last name,comments\nA,\"123456789012345\n12345678901234\"\n",
       {"line 2: the comments are longer than 28 characters"}},
  };
  for (const Problem& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole list is compared, so a follow-up error fails the test as well: after a header that
    // cannot be used, the BAKER row must add nothing.
    EXPECT_EQ(read(c.text).errors, c.errors);
  }
}

}  // namespace
