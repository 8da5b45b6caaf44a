// The two commands, their options, and where the text comes from and goes.
#include "tools/telcsv/convert.h"

#include <string>
#include <vector>

#include "pc/calls/dos_calls.h"
#include "screen/heap.h"
#include "teledit/command_words.h"
#include "teledit/directory_file.h"
#include "teledit/directory_fit.h"
#include "teledit/directory_store.h"
#include "tools/command_line/command_line_on_pc.h"
#include "tools/telcsv/csv_table.h"
#include "tools/telcsv/sync.h"
#include "tools/telcsv/vcard.h"

namespace telcsv {

namespace {

using teledit::put_error;
using teledit::put_line;
constexpr uint16_t kLimit = teledit::kLargestLimit;  // the editor's directory limit
constexpr uint16_t kDeviceBit = 0x80;                // device information: a character device

const tool_command_line::Tool kTool = {
    "telcsv",
    {"[--format csv|vcard] [--vcard-version 3|4] export FILE", "[--format csv|vcard] import FILE", "sync FOLDER"},
    "Writes the phone directory TEL.DAT to FILE (export), or makes TEL.DAT from FILE (import; the\n"
    "previous one becomes TEL.BAK). FILE - is standard output or input. Without --format, a name\n"
    "ending in .vcf or .vcard is a vCard file and any other CSV. sync brings TEL.DAT and the address\n"
    "book folder FOLDER (one card to a file, as vdirsyncer and khard keep it) in step both ways.\n",
    {{0, "format", "csv|vcard", "the kind of FILE"}, {0, "vcard-version", "3|4", "the version of the cards written (3)"}}};

enum class Format { csv, vcard };

struct Command {
  std::string action;  // "export", "import" or "sync"
  std::string path;
  Format format = Format::csv;
  int vcard_version = 3;
};

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The command of a command line; false with the reason when it names none.
bool take_command(const tool_command_line::CommandLine& line, Command& c, std::string& reason) {
  bool format_given = false;
  for (const tool_command_line::Given& o : line.options) {
    if (o.option == "format") {
      std::string f = lower(o.value);
      if (f != "csv" && f != "vcard") return reason = "--format is csv or vcard, not " + o.value, false;
      c.format = f == "csv" ? Format::csv : Format::vcard;
      format_given = true;
    } else {
      const std::string& v = o.value;
      if (v != "3" && v != "4" && v != "3.0" && v != "4.0")
        return reason = "--vcard-version is 3 or 4, not " + v, false;
      c.vcard_version = v[0] - '0';
    }
  }
  const std::vector<std::string>& rest = line.operands;
  if (rest.empty()) return reason = "no command: export, import or sync", false;
  c.action = lower(rest[0]);
  if (c.action != "export" && c.action != "import" && c.action != "sync")
    return reason = "unknown command " + rest[0], false;
  const char* operand = c.action == "sync" ? "FOLDER" : "FILE";
  if (rest.size() != 2) return reason = c.action + (rest.size() < 2 ? " needs a " : " takes one ") + operand, false;
  c.path = rest[1];
  std::string name = lower(c.path);
  if (!format_given && (name.ends_with(".vcf") || name.ends_with(".vcard"))) c.format = Format::vcard;
  return true;
}

bool read_all(pc::Machine& m, const std::string& path, std::string& out) {
  pc::DosResult open = pc::dos_open_stream(m, path.c_str(), 0);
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

// `text` into `path`: straight into a pipe, terminal or device (and "-"), else by the editor's
// safe replacement. `streamed` tells which it was.
bool write_out(pc::Machine& m, const std::string& path, const std::string& text, bool& streamed) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  streamed = false;
  pc::DosResult open = pc::dos_open_stream(m, path.c_str(), 1);
  if (open.ok) {
    pc::DosResult info = pc::dos_device_info(m, open.value);
    streamed = info.ok && (info.value & kDeviceBit);
    bool written = streamed && teledit::write_bytes(m, open.value, bytes, text.size());
    bool closed = pc::dos_close(m, open.value).ok;
    if (streamed) return written && closed;
  }
  std::string new_file = beside(path, "TELCSV.$$$");
  teledit::ReplaceNames names{path.c_str(), nullptr, new_file.c_str(), nullptr};
  return teledit::replace_file(m, names, [&](uint16_t h) { return teledit::write_bytes(m, h, bytes, text.size()); });
}

int export_directory(pc::Machine& m, const Command& c, const ReaderGone& reader_gone) {
  screen::Heap heap(0x20000);
  teledit::DirectoryList list([&heap](uint16_t n) { return heap.share(n); });
  teledit::LoadResult r = teledit::load_records(m, teledit::kDirectoryFile, list, kLimit);
  if (r == teledit::LoadResult::no_file) {
    put_error(m, "There is no TEL.DAT to export.");
    return 1;
  }
  if (r != teledit::LoadResult::complete) {
    put_error(m, "TEL.DAT is damaged or too large: use TELRESTR to restore the backup.");
    return 1;
  }
  std::vector<teledit::RecordFields> records;
  for (const teledit::DirNode* n = list.head(); n; n = n->next)
    records.push_back(teledit::read_fields(n->body, n->body_size()));
  std::string text = c.format == Format::csv ? write_csv(records) : write_vcards(records, c.vcard_version);
  bool streamed = false;
  if (!write_out(m, c.path, text, streamed)) {
    // A reader that has what it wanted (head) ends the export as it ends any filter's.
    if (c.path == "-" && reader_gone && reader_gone()) return 0;
    put_error(m, "Cannot write " + c.path + ": check the drive and the file.");
    return 1;
  }
  // Output that may be standard output itself keeps the report out of it.
  std::string done = teledit::counted(records.size(), "entry", "entries") + " written to " + c.path + ".";
  if (streamed) put_error(m, done);
  else put_line(m, done);
  return 0;
}

int import_directory(pc::Machine& m, const Command& c) {
  std::string text;
  if (!read_all(m, c.path, text)) {
    put_error(m, "Cannot read " + c.path + ".");
    return 1;
  }
  std::vector<std::string> errors;
  // Each entry with the place it came from, for the messages.
  std::vector<std::pair<teledit::RecordFields, std::string>> found;
  if (c.format == Format::csv) {
    std::vector<teledit::RecordFields> records;
    read_csv(text, records, errors);
    for (const teledit::RecordFields& f : records) found.emplace_back(f, "entry " + std::to_string(found.size() + 1));
  } else {
    std::vector<CardEntry> cards;
    read_vcards(text, cards, errors);
    for (const CardEntry& e : cards)
      found.emplace_back(e.fields, "card " + std::to_string(e.card) + " (line " + std::to_string(e.line) + ", " +
                                       e.fields.last_name + ")");
  }
  screen::Heap heap(0x20000);
  teledit::DirectoryList list([&heap](uint16_t n) { return heap.share(n); });
  for (const auto& [f, where] : found) {
    // The editor's rule: an entry may be added while the directory is below its limit.
    if (list.size() >= kLimit) {
      errors.push_back(where + ": the directory would pass its limit of 40960 characters");
      break;
    }
    std::vector<uint8_t> body = teledit::body_bytes(f);
    teledit::DirNode* n = list.insert(static_cast<uint8_t>(body.size() + 1), f.last_name.data(),
                                      static_cast<int>(f.last_name.size()), f.initials);
    std::copy(body.begin(), body.end(), n->body);
  }
  // Entries go in at their place, not behind the last; what is written is held to the editor's
  // own rule of what it loads whole, whatever the order.
  std::vector<uint8_t> bytes = teledit::directory_bytes(list);
  if (errors.empty() && teledit::editor_fit(bytes) != teledit::Fit::whole)
    errors.push_back("in the directory's order the entries reach its limit of " + std::to_string(kLimit) +
                     " characters before the last of them: the editor would not load them all");
  if (!errors.empty()) {
    for (const std::string& e : errors) put_error(m, e);
    put_error(m, "Nothing imported: TEL.DAT is as it was.");
    return 1;
  }
  if (list.empty()) {
    put_error(m, "No entries in " + c.path + ": TEL.DAT is as it was.");
    return 1;
  }
  pc::DosResult previous = pc::dos_open(m, teledit::kDirectoryFile, 0);
  if (previous.ok) pc::dos_close(m, previous.value);
  auto write = [&](uint16_t h) { return teledit::write_bytes(m, h, bytes.data(), bytes.size()); };
  if (!teledit::replace_file(m, {}, write)) {
    put_error(m, "Directory not saved: check the drive. TEL.DAT is as it was.");
    return 1;
  }
  put_line(m, teledit::counted(found.size(), "entry", "entries") + " imported into TEL.DAT (" +
                  std::to_string(list.size()) + " characters)" +
                  (previous.ok ? "; the previous directory is TEL.BAK." : "."));
  return 0;
}

}  // namespace

int telcsv_main(pc::Machine& m, const ReaderGone& reader_gone) {
  namespace cl = tool_command_line;
  cl::CommandLine line = cl::read_command_line(kTool, teledit::command_words(m));
  if (cl::Answer a; cl::answered(kTool, line, a)) return cl::tell_on_pc(m, a);
  Command c;
  if (std::string reason; !take_command(line, c, reason))
    return cl::tell_on_pc(m, cl::wrong_command_line(kTool, reason));
  if (c.action == "sync") return sync_directory(m, c.path);
  return c.action == "export" ? export_directory(m, c, reader_gone) : import_directory(m, c);
}

}  // namespace telcsv
