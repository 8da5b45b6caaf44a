// Reading and writing the CSV table, the header and the earlier layout.
#include "tools/telcsv/csv_table.h"

#include <algorithm>
#include <array>

#include "tools/telcsv/csv.h"
#include "tools/telcsv/entry_text.h"
#include "tools/telcsv/utf8_text.h"

namespace telcsv {

namespace {

constexpr std::array<const char*, 5> kColumns = {"last name", "initials", "number", "extension", "comments"};
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

std::string lower_trimmed(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Widths of the parts of each format's number in the earlier layout.
std::vector<std::size_t> part_widths(int format) {
  switch (format) {
    case 1: return {3, 4};
    case 2: return {3, 3, 4};
    case 3: return {5};
    case 4: return {20};
    default: return {};
  }
}

// A row of the earlier layout: the format named, the number in its parts.
bool old_layout_record(const std::vector<std::string>& row, teledit::RecordFields& f, std::string& reason) {
  const std::string& format = row[2];
  if (format.size() != 1 || format[0] < '1' || format[0] > '4') {
    reason = "the number format is not 1, 2, 3 or 4";
    return false;
  }
  std::vector<std::size_t> widths = part_widths(format[0] - '0');
  if (row.size() != 5 + widths.size()) {
    reason = "format " + format + " needs " + std::to_string(5 + widths.size()) + " fields, the row has " +
             std::to_string(row.size());
    return false;
  }
  EntryText e{row[0], row[1], "", row[3 + widths.size()], row[4 + widths.size()]};
  if (!entry_record(e, f, reason)) return false;
  f.format = static_cast<uint8_t>(format[0] - '0');
  f.number.clear();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    std::string part = row[3 + i];
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (f.format == 3) part.erase(0, std::min(part.find_first_not_of(' '), part.size()));
    if (part.size() > widths[i]) {
      reason = "a number part is longer than " + std::to_string(widths[i]) + " characters";
      return false;
    }
    if (f.format == 3) {
      // As the editor stores it: ended by a NUL when short, five spaces when empty.
      if (part.empty()) part = "     ";
      else if (part.size() < widths[i]) part += '\0';
    }
    part.resize(widths[i], f.format == 3 ? '\0' : ' ');
    f.number += part;
  }
  return true;
}

}  // namespace

std::string write_csv(const std::vector<teledit::RecordFields>& records) {
  std::string text = std::string(kCsvHeader) + "\r\n";
  for (const teledit::RecordFields& f : records) {
    EntryText e = entry_text(f);
    text += cp437_to_utf8(csv_row({e.last_name, e.initials, e.number, e.extension, e.comments})) + "\r\n";
  }
  return text;
}

void read_csv(std::string_view text, std::vector<teledit::RecordFields>& records, std::vector<std::string>& errors) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  std::array<int, kColumns.size()> where = {0, 1, 2, 3, 4};  // the column of each field
  bool first = true;
  int line_number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.empty()) continue;
    auto refuse = [&](const std::string& reason) {
      errors.push_back("line " + std::to_string(line_number) + (reason.starts_with("column") ? ", " : ": ") + reason);
    };
    std::string line;
    TextRefusal bad;
    if (!utf8_to_cp437(raw, line, bad)) {
      refuse(refusal_text(bad));
      continue;
    }
    std::vector<std::string> row;
    if (!parse_csv_row(line, row)) {
      refuse("unclosed or misplaced quote");
      continue;
    }
    if (first && std::find_if(row.begin(), row.end(),
                              [](const std::string& c) { return lower_trimmed(c) == kColumns[0]; }) != row.end()) {
      // The header row: each field found by its name, wherever it stands; other columns are not ours.
      first = false;
      where.fill(-1);
      for (std::size_t c = 0; c < row.size(); ++c)
        for (std::size_t k = 0; k < kColumns.size(); ++k)
          if (lower_trimmed(row[c]) == kColumns[k] && where[k] < 0) where[k] = static_cast<int>(c);
      continue;
    }
    first = false;
    teledit::RecordFields f;
    std::string reason;
    bool stored;
    if (row.size() != kColumns.size() && row.size() >= 3 && where[2] == 2 && row[2].size() == 1 && row[2][0] >= '0' &&
        row[2][0] <= '9') {
      stored = old_layout_record(row, f, reason);
    } else {
      auto field = [&](std::size_t k) {
        return where[k] >= 0 && static_cast<std::size_t>(where[k]) < row.size() ? row[where[k]] : std::string();
      };
      stored = entry_record({field(0), field(1), field(2), field(3), field(4)}, f, reason);
    }
    if (stored) records.push_back(f);
    else refuse(reason);
  }
}

}  // namespace telcsv
