// Writing one CSV row and reading the records of a text.
#include "tools/telcsv/csv.h"

namespace telcsv {

std::string csv_row(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    if (i) row += ',';
    bool quote = f.find_first_of(",\"\r\n") != std::string::npos ||
                 (!f.empty() && (f.front() == ' ' || f.back() == ' '));
    if (!quote) {
      row += f;
      continue;
    }
    row += '"';
    for (char c : f) {
      if (c == '"') row += '"';
      row += c;
    }
    row += '"';
  }
  return row;
}

namespace {

// The fields of the record at `at`, which is left past its line end; `line` counts the lines
// passed. False for a quote left open or text after a closing quote.
bool read_record(std::string_view text, std::size_t& at, int& line, std::vector<std::string>& fields) {
  for (;;) {
    std::string field;
    if (at < text.size() && text[at] == '"') {
      for (++at;; ++at) {
        if (at >= text.size()) return false;
        char c = text[at];
        if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
          field += '"';
          ++at;
        } else if (c == '"') {
          ++at;
          break;
        } else if (c == '\n') {
          field += ' ';
          ++line;
        } else {
          field += c;
        }
      }
      if (at < text.size() && text[at] != ',' && text[at] != '\n') return false;
    } else {
      while (at < text.size() && text[at] != ',' && text[at] != '\n') field += text[at++];
    }
    fields.push_back(std::move(field));
    if (at >= text.size()) return true;
    if (text[at++] == '\n') {
      ++line;
      return true;
    }
  }
}

}  // namespace

std::vector<CsvRecord> csv_records(std::string_view text) {
  std::vector<CsvRecord> records;
  int line = 1;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      ++at, ++line;
      continue;
    }
    CsvRecord r;
    r.line = line;
    std::size_t start = at;
    if (read_record(text, at, line, r.fields)) {
      r.last_line = text[at - 1] == '\n' ? line - 1 : line;
    } else {
      r = {r.line, r.line, {}, false};
      std::size_t next = text.find('\n', start);
      at = next == std::string_view::npos ? text.size() : next + 1;
      line = r.line + 1;
    }
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace telcsv
