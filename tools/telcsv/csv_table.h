// The directory as a CSV table: a header row naming the columns (last name, initials, number,
// extension, comments), then one row per entry with the number as the entry shows it; UTF-8.
// On reading, a header settles the layout: it may name the columns in any order and leave out
// any but the last name; a column it names that is none of these is refused. Without a header
// the columns are in that order, and rows of the converter's earlier layout (last name,
// initials, number format, the number's parts, extension, comments) are read as well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "teledit/record.h"

namespace telcsv {

inline constexpr char kCsvHeader[] = "last name,initials,number,extension,comments";

// The table of `records`, header first, rows ended by CR LF.
std::string write_csv(const std::vector<teledit::RecordFields>& records);

// The records of a table; every row that cannot be stored adds "line N: reason" to `errors`,
// N the line the row begins on, in the order of the lines.
void read_csv(std::string_view text, std::vector<teledit::RecordFields>& records, std::vector<std::string>& errors);

}  // namespace telcsv
