// telcsv: the directory TEL.DAT to CSV and back. One row per record: last name, initials, number
// format, the parts of the number (format 1: exchange, line number; 2: area code, exchange, line
// number; 3: short number; 4: long number), extension, comments. Importing follows the editor's
// rules and writes TEL.DAT the way the editor saves it, keeping the previous one as TEL.BAK.
#pragma once

#include <string>
#include <vector>

#include "teledit/record.h"

namespace pc {
class Machine;
}

namespace telcsv {

// The CSV fields of a record.
std::vector<std::string> record_row(const teledit::RecordFields& f);
// The record of a CSV row by the editor's rules; false with the reason.
bool row_record(const std::vector<std::string>& row, teledit::RecordFields& f, std::string& reason);

// `telcsv export FILE.CSV` and `telcsv import FILE.CSV`; 0 done, 1 refused or failed.
int telcsv_main(pc::Machine& m);

}  // namespace telcsv
