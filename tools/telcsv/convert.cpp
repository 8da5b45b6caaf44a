// The conversion between directory records and CSV rows, and the two commands.
#include "tools/telcsv/convert.h"

#include <algorithm>
#include <string>

#include "pc/calls/dos_calls.h"
#include "screen/heap.h"
#include "teledit/command_words.h"
#include "teledit/directory_file.h"
#include "tools/telcsv/csv.h"

namespace telcsv {

namespace {

using teledit::put_line;
constexpr uint8_t kOpenRead = 0;
constexpr uint16_t kLimit = 40960;  // the editor's directory limit

std::string trimmed_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string trimmed_left(std::string s) {
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}
bool printable(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Widths of the parts of each format's number.
std::vector<std::size_t> part_widths(int format) {
  switch (format) {
    case 1: return {3, 4};
    case 2: return {3, 3, 4};
    case 3: return {5};
    case 4: return {20};
    default: return {};
  }
}

bool read_file(pc::Machine& m, const char* path, std::string& out) {
  pc::DosResult open = pc::dos_open(m, path, kOpenRead);
  if (!open.ok) return false;
  char chunk[4096];
  bool ok = true;
  for (;;) {
    pc::DosResult got = pc::dos_read(m, open.value, chunk, sizeof chunk);
    if (!got.ok) ok = false;
    if (!got.ok || got.value == 0) break;
    out.append(chunk, got.value);
  }
  pc::dos_close(m, open.value);
  return ok;
}

// A temporary name in the folder of `path`, so that renaming it over `path` stays on its drive.
std::string beside(const std::string& path, const char* name) {
  std::size_t folder = path.find_last_of("\\/:");
  return (folder == std::string::npos ? "" : path.substr(0, folder + 1)) + name;
}


int export_csv(pc::Machine& m, const std::string& path) {
  screen::Heap heap(0x20000);
  teledit::DirectoryList list([&heap](uint16_t n) { return heap.allocate(n); });
  teledit::LoadResult r = teledit::load_records(m, teledit::kDirectoryFile, list, kLimit);
  if (r == teledit::LoadResult::no_file) {
    put_line(m, "There is no TEL.DAT to export.");
    return 1;
  }
  if (r != teledit::LoadResult::complete) {
    put_line(m, "TEL.DAT is damaged or too large: use TELRESTR to restore the backup.");
    return 1;
  }
  std::string text;
  int count = 0;
  for (const teledit::DirNode* n = list.head(); n; n = n->next, ++count)
    text += csv_row(record_row(teledit::read_fields(n->body.data(), n->body.size()))) + "\r\n";
  std::string new_file = beside(path, "TELCSV.$$$");
  teledit::ReplaceNames names{path.c_str(), nullptr, new_file.c_str(), nullptr};
  auto write = [&](uint16_t h) { return teledit::write_bytes(m, h, reinterpret_cast<const uint8_t*>(text.data()), text.size()); };
  if (!teledit::replace_file(m, names, write)) {
    put_line(m, "Cannot write " + path + ": check the drive.");
    return 1;
  }
  put_line(m, std::to_string(count) + " entries written to " + path + ".");
  return 0;
}

int import_csv(pc::Machine& m, const std::string& path) {
  std::string text;
  if (!read_file(m, path.c_str(), text)) {
    put_line(m, "Cannot read " + path + ".");
    return 1;
  }
  screen::Heap heap(0x20000);
  teledit::DirectoryList list([&heap](uint16_t n) { return heap.allocate(n); });
  std::vector<std::string> errors;
  int line_number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> row;
    teledit::RecordFields f;
    std::string reason;
    if (!parse_csv_row(line, row)) reason = "unclosed or misplaced quote";
    else if (row_record(row, f, reason)) {
      std::vector<uint8_t> body = teledit::body_bytes(f);
      // The editor's rule: a record may be added while the directory is below its limit.
      if (list.size() >= kLimit) {
        reason = "the directory is already at its limit of 40960 characters";
      } else {
        teledit::DirNode* n = list.insert(static_cast<uint8_t>(body.size() + 1), f.last_name.data(),
                                          static_cast<int>(f.last_name.size()), f.initials);
        std::copy(body.begin(), body.end(), n->body.data());
      }
    }
    if (!reason.empty()) errors.push_back("line " + std::to_string(line_number) + ": " + reason);
  }
  if (!errors.empty()) {
    for (const std::string& e : errors) put_line(m, e);
    put_line(m, "Nothing imported: TEL.DAT is as it was.");
    return 1;
  }
  if (list.empty()) {
    put_line(m, "No entries in " + path + ": TEL.DAT is as it was.");
    return 1;
  }
  pc::DosResult previous = pc::dos_open(m, teledit::kDirectoryFile, kOpenRead);
  if (previous.ok) pc::dos_close(m, previous.value);
  if (!teledit::replace_file(m, {}, [&](uint16_t h) { return teledit::write_records(m, h, list); })) {
    put_line(m, "Directory not saved: check the drive. TEL.DAT is as it was.");
    return 1;
  }
  int count = 0;
  for (const teledit::DirNode* n = list.head(); n; n = n->next) ++count;
  put_line(m, std::to_string(count) + " entries imported into TEL.DAT (" + std::to_string(list.size()) + " characters)" +
                  (previous.ok ? "; the previous directory is TEL.BAK." : "."));
  return 0;
}

}  // namespace

std::vector<std::string> record_row(const teledit::RecordFields& f) {
  std::vector<std::string> row{f.last_name, trimmed_right(std::string(f.initials, 2)), std::to_string(f.format)};
  std::size_t at = 0;
  for (std::size_t w : part_widths(f.format)) {
    std::string part = f.number.substr(std::min(at, f.number.size()), w);
    row.push_back(trimmed_right(f.format == 3 ? teledit::short_number_text(part) : part));
    at += w;
  }
  row.push_back(f.extension);
  row.push_back(f.comments);
  return row;
}

bool row_record(const std::vector<std::string>& row, teledit::RecordFields& f, std::string& reason) {
  if (row.size() < 3) {
    reason = "too few fields";
    return false;
  }
  const std::string& format = row[2];
  if (format.size() != 1 || format[0] < '1' || format[0] > '4') {
    reason = "the number format is not 1, 2, 3 or 4";
    return false;
  }
  f.format = static_cast<uint8_t>(format[0] - '0');
  std::vector<std::size_t> widths = part_widths(f.format);
  if (row.size() != 5 + widths.size()) {
    reason = "format " + format + " needs " + std::to_string(5 + widths.size()) + " fields, the row has " +
             std::to_string(row.size());
    return false;
  }
  for (const std::string& field : row)
    if (!printable(field)) {
      reason = "a field holds a character that is not printable";
      return false;
    }
  f.last_name = upper(trimmed_right(trimmed_left(row[0])));
  if (f.last_name.empty() || f.last_name.size() > teledit::kNameMax) {
    reason = "the last name must have 1 to 20 characters";
    return false;
  }
  std::string initials = upper(trimmed_right(trimmed_left(row[1])));
  if (initials.size() > teledit::kInitials) {
    reason = "at most 2 initials";
    return false;
  }
  initials.resize(2, ' ');
  f.initials[0] = initials[0];
  f.initials[1] = initials[1];
  f.number.clear();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    std::string part = trimmed_right(row[3 + i]);
    if (f.format == 3) part = trimmed_left(part);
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
  f.extension = trimmed_right(row[3 + widths.size()]);
  f.comments = trimmed_right(row[4 + widths.size()]);
  if (f.extension.size() > teledit::kExtensionMax) {
    reason = "the extension is longer than 5 characters";
    return false;
  }
  if (f.comments.size() > teledit::kCommentsMax) {
    reason = "the comments are longer than 28 characters";
    return false;
  }
  return true;
}

int telcsv_main(pc::Machine& m) {
  std::vector<std::string> words = teledit::command_words(m);
  std::string command = words.empty() ? "" : upper(words[0]);
  if (words.size() == 2 && command == "EXPORT") return export_csv(m, words[1]);
  if (words.size() == 2 && command == "IMPORT") return import_csv(m, words[1]);
  put_line(m, "Usage: telcsv export FILE.CSV   writes TEL.DAT as CSV");
  put_line(m, "       telcsv import FILE.CSV   makes TEL.DAT from CSV (the previous one becomes TEL.BAK)");
  return 1;
}

}  // namespace telcsv
