// Reading and writing the CSV table: the header and the layout it names, rows without one, and
// the earlier layout.
#include "tools/telcsv/csv_table.h"

#include <algorithm>
#include <array>
#include <utility>

#include "tools/telcsv/csv.h"
#include "tools/telcsv/entry_text.h"
#include "tools/telcsv/utf8_text.h"

namespace telcsv {

namespace {

constexpr std::array<const char*, 5> kColumns = {"last name", "initials", "number", "extension", "comments"};
constexpr char kColumnList[] = "last name, initials, number, extension, comments";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

std::string trimmed(std::string s) {
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string lower_trimmed(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return trimmed(s);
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

// Where each of the entry's fields stands in a row; -1 for a field the table does not have.
using Layout = std::array<int, kColumns.size()>;

bool is_header(const std::vector<std::string>& row) {
  return std::any_of(row.begin(), row.end(), [](const std::string& name) {
    return std::find(kColumns.begin(), kColumns.end(), lower_trimmed(name)) != kColumns.end();
  });
}

// The layout the header names; false with every column it cannot be read by. A column of
// another program is refused rather than left out: what it holds would be lost without a word.
bool header_layout(const std::vector<std::string>& row, Layout& where, std::vector<std::string>& reasons) {
  where.fill(-1);
  for (std::size_t c = 0; c < row.size(); ++c) {
    std::string name = lower_trimmed(row[c]);
    auto known = std::find(kColumns.begin(), kColumns.end(), name);
    if (name.empty()) {
      reasons.push_back("the header's column " + std::to_string(c + 1) + " has no name");
    } else if (known == kColumns.end()) {
      reasons.push_back("the header names a column \"" + trimmed(row[c]) + "\", which is none of " + kColumnList);
    } else if (int& at = where[static_cast<std::size_t>(known - kColumns.begin())]; at >= 0) {
      reasons.push_back("the header names the column \"" + name + "\" twice");
    } else {
      at = static_cast<int>(c);
    }
  }
  if (where[0] < 0)
    reasons.push_back(std::string("the header has no column \"") + kColumns[0] + "\", which every entry needs");
  return reasons.empty();
}

// The entry of a row under a header's layout; a field past the header's columns holds nothing.
bool header_row_record(const std::vector<std::string>& row, std::size_t columns, const Layout& where,
                       teledit::RecordFields& f, std::string& reason) {
  for (std::size_t c = columns; c < row.size(); ++c) {
    if (row[c].find_first_not_of(' ') == std::string::npos) continue;
    reason = "field " + std::to_string(c + 1) + " is past the header's " + std::to_string(columns) + " columns";
    return false;
  }
  auto field = [&](std::size_t k) {
    return where[k] >= 0 && static_cast<std::size_t>(where[k]) < row.size() ? row[where[k]] : std::string();
  };
  return entry_record({field(0), field(1), field(2), field(3), field(4)}, f, reason);
}

// A row without a header: the columns in their order, or the earlier layout.
bool plain_row_record(const std::vector<std::string>& row, teledit::RecordFields& f, std::string& reason) {
  if (row.size() != kColumns.size() && row.size() >= 3 && row[2].size() == 1 && row[2][0] >= '0' && row[2][0] <= '9')
    return old_layout_record(row, f, reason);
  auto field = [&](std::size_t k) { return k < row.size() ? row[k] : std::string(); };
  return entry_record({field(0), field(1), field(2), field(3), field(4)}, f, reason);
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
  // The problems with their lines, told in the lines' order at the end.
  std::vector<std::pair<int, std::string>> problems;
  // Each line in code page 437 first, so that a character is refused with its own line and
  // column; a line that is not keeps its bytes, which still show where its fields end, and the
  // record it is part of is left out.
  std::string lines;
  std::vector<bool> refused_line{false};  // by line number, from 1
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string line;
    TextRefusal bad;
    bool refused = !utf8_to_cp437(raw, line, bad);
    if (refused) {
      problems.emplace_back(static_cast<int>(refused_line.size()), refusal_text(bad));
      line = raw;
    }
    refused_line.push_back(refused);
    lines += line + '\n';
  }

  Layout where{};
  std::size_t header_columns = 0;  // 0: no header
  bool first = true;
  for (const CsvRecord& r : csv_records(lines)) {
    if (refused_line[r.line]) continue;
    if (!r.well_formed) {
      problems.emplace_back(r.line, "unclosed or misplaced quote");
      continue;
    }
    if (std::find(refused_line.begin() + r.line, refused_line.begin() + r.last_line + 1, true) !=
        refused_line.begin() + r.last_line + 1)
      continue;
    if (std::exchange(first, false) && is_header(r.fields)) {
      std::vector<std::string> reasons;
      if (!header_layout(r.fields, where, reasons)) {
        // Rows cannot be read by a header that does not say what their fields are.
        for (const std::string& reason : reasons) problems.emplace_back(r.line, reason);
        break;
      }
      header_columns = r.fields.size();
      continue;
    }
    teledit::RecordFields f;
    std::string reason;
    bool stored = header_columns ? header_row_record(r.fields, header_columns, where, f, reason)
                                 : plain_row_record(r.fields, f, reason);
    if (stored) records.push_back(f);
    else problems.emplace_back(r.line, reason);
  }
  std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [line, reason] : problems)
    errors.push_back("line " + std::to_string(line) + (reason.starts_with("column") ? ", " : ": ") + reason);
}

}  // namespace telcsv
