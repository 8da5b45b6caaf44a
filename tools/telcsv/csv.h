// CSV rows as the converter reads and writes them: fields separated by commas, a field in double
// quotes when it holds a comma, a quote or a blank at either end, quotes doubled inside.
#pragma once

#include <string>
#include <vector>

namespace telcsv {

std::string csv_row(const std::vector<std::string>& fields);
// False for a row with an unclosed quote or text after a closing quote.
bool parse_csv_row(const std::string& line, std::vector<std::string>& fields);

}  // namespace telcsv
