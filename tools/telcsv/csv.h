// CSV as RFC 4180 has it, as the converter reads and writes it: fields separated by commas, a
// field in double quotes when it holds a comma, a quote, a line break or a blank at either end,
// quotes doubled inside; a quoted field may go on over lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telcsv {

std::string csv_row(const std::vector<std::string>& fields);

// One record of a text: its fields, and the lines it takes (from 1).
struct CsvRecord {
  int line = 0, last_line = 0;
  std::vector<std::string> fields;
  bool well_formed = true;  // false: a quote left open at the end, or text after a closing quote
};

// The records of `text`, whose lines end in LF. A line break inside quotes becomes one blank,
// since an entry's fields are one line each. Empty lines are no records. A record that is not
// well formed has no fields, and reading goes on at the line after its first, so that the
// records behind a stray quote are still looked at.
std::vector<CsvRecord> csv_records(std::string_view text);

}  // namespace telcsv
