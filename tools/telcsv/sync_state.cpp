// The sync state as text and back.
#include "tools/telcsv/sync_state.h"

#include <cstdio>

namespace telcsv {

namespace {

// Turns a SyncState into tab-separated lines and parses them back, refusing the whole text at the
// first line that does not fit. Writer and reader share the field order, so a change to one needs
// the other. Entry records travel as hex, so a tab or newline inside one cannot split a line.
constexpr std::string_view kHeader = "desk-tel-sync 1";
constexpr char kHex[] = "0123456789abcdef";

int hex_digit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }

bool from_hex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

std::string hash_text(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The bytes come highest first, so shifting by 8 rebuilds the number: "00000000000001ff" ends as
// 0x01 << 8 | 0xff, 511.
bool hash_of(std::string_view text, uint64_t& hash) {
  std::string bytes;
  if (text.size() != 16 || !from_hex(text, bytes)) return false;
  hash = 0;
  for (char c : bytes) hash = hash << 8 | static_cast<uint8_t>(c);
  return true;
}

// Empty fields are kept, and an empty line yields one empty field, so read_state may look at f[0]
// without a size check.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    std::size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

}  // namespace

uint64_t content_hash(std::string_view bytes) {
  // Other constants here would make cards recorded in an existing TEL.SYN look changed.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
  return hash;
}

std::string state_text(const SyncState& state) {
  std::string out = std::string(kHeader) + "\nfolder\t" + state.folder + "\n";
  for (const SyncPair& p : state.pairs) {
    out += "card\t" + p.file + "\t" + hash_text(p.card_hash) + "\t";
    // The cast keeps a negative char from giving a negative index: byte E9 becomes "e9".
    for (char c : p.entry) out += std::string{kHex[static_cast<uint8_t>(c) >> 4], kHex[c & 15]};
    out += "\n";
  }
  for (const LeftOut& l : state.left_out) out += "left\t" + l.file + "\t" + hash_text(l.card_hash) + "\n";
  return out;
}

bool read_state(std::string_view text, SyncState& state) {
  state = {};
  bool header = false, folder = false;
  for (std::size_t at = 0; at < text.size();) {
    // A last line without a newline ends at text.size(); `at` then passes the end and the loop
    // stops.
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    std::vector<std::string_view> f = fields_of(line);
    if (!header) {
      if (line != kHeader) return false;
      header = true;
    } else if (!folder) {
      if (f.size() != 2 || f[0] != "folder" || f[1].empty()) return false;
      state.folder = f[1];
      folder = true;
    } else if (f[0] == "left") {
      LeftOut l;
      if (f.size() != 3 || f[1].empty() || !hash_of(f[2], l.card_hash)) return false;
      l.file = f[1];
      state.left_out.push_back(l);
    } else {
      SyncPair p;
      // The size test comes first because it guards f[1] to f[3].
      if (f.size() != 4 || f[0] != "card" || f[1].empty() || !hash_of(f[2], p.card_hash) || !from_hex(f[3], p.entry) ||
          p.entry.empty())
        return false;
      p.file = f[1];
      state.pairs.push_back(p);
    }
  }
  // Empty text, or a header alone, never sets `folder` and is refused.
  return folder;
}

}  // namespace telcsv
