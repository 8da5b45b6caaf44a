// Writing and reading vCards: properties, parameters, escapes, folding, tel: addresses.
#include "tools/telcsv/vcard.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "tools/telcsv/entry_text.h"
#include "tools/telcsv/utf8_text.h"

namespace telcsv {

namespace {

constexpr std::size_t kFoldAt = 75;  // octets of a line before it is folded

std::string escaped(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    out += c;
  }
  return out;
}

// A tel: address keeps digits, the visual separators and a few marks; the rest is %-encoded.
std::string percent_encoded(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    auto b = static_cast<uint8_t>(c);
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
        std::string_view("-.()+*#").find(c) != std::string_view::npos) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    }
  }
  return out;
}

}  // namespace

void put_folded_line(std::string& out, const std::string& line) {
  std::size_t at = 0, room = kFoldAt;
  while (line.size() - at > room) {
    std::size_t cut = at + room;
    while (cut > at && (static_cast<uint8_t>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.substr(at, cut - at) + "\r\n ";
    at = cut;
    room = kFoldAt - 1;
  }
  out += line.substr(at) + "\r\n";
}

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// --- reading ------------------------------------------------------------------------------

struct Property {
  std::string name;                 // in capitals, without its group
  std::vector<std::string> params;  // as written, "TYPE=home,voice" or "HOME"
  std::string value;                // still escaped
  int line = 0;
};

bool has_param(const Property& p, std::string_view name, std::string_view value) {
  for (const std::string& raw : p.params) {
    std::string param = lower(raw);
    std::size_t eq = param.find('=');
    std::string key = eq == std::string::npos ? "type" : param.substr(0, eq);
    std::string values = eq == std::string::npos ? param : param.substr(eq + 1);
    if (key != name) continue;
    std::erase(values, '"');
    for (std::size_t at = 0; at <= values.size();) {
      std::size_t comma = std::min(values.find(',', at), values.size());
      if (values.substr(at, comma - at) == value) return true;
      at = comma + 1;
    }
  }
  return false;
}

std::string first_type(const Property& p) {
  for (const std::string& raw : p.params) {
    std::string param = lower(raw);
    if (param.starts_with("type=")) param = param.substr(5);
    else if (param.find('=') != std::string::npos) continue;
    std::erase(param, '"');
    param = param.substr(0, param.find(','));
    if (param != "voice" && param != "pref" && !param.empty()) return param;
  }
  return {};
}

// Quoted-printable bytes (vCard 2.1) decoded.
std::string quoted_printable(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9' ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
    };
    if (s[i] == '=' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

constexpr int kNoSeparator = -1;

// A text value's components split at unescaped `separator`s, escapes resolved.
std::vector<std::string> components(const std::string& value, int separator) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      char n = value[++i];
      parts.back() += n == 'n' || n == 'N' ? '\n' : n;
    } else if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::string text_value(const std::string& value) { return components(value, kNoSeparator)[0]; }

std::string percent_decoded(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned byte = 0;
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::sscanf(s.substr(i + 1, 2).c_str(), "%2x", &byte) == 1) {
      out += static_cast<char>(byte);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The number and extension of a TEL property.
void tel_number(const Property& p, std::string& number, std::string& extension) {
  std::string value = p.value;
  bool uri = has_param(p, "value", "uri") || lower(value.substr(0, 4)) == "tel:";
  extension.clear();
  if (uri) {
    if (lower(value.substr(0, 4)) == "tel:") value = value.substr(4);
    std::size_t semi = value.find(';');
    std::string rest = semi == std::string::npos ? "" : value.substr(semi);
    number = percent_decoded(value.substr(0, semi));
    std::size_t ext = lower(rest).find(";ext=");
    if (ext != std::string::npos) {
      std::string e = rest.substr(ext + 5);
      extension = percent_decoded(e.substr(0, e.find(';')));
    }
    return;
  }
  number = text_value(value);
  // "555-1234 x12", "555-1234 ext. 12": the extension after the number.
  std::string low = lower(number);
  for (std::string_view mark : {" ext. ", " ext.", " ext ", " x"}) {
    std::size_t at = low.rfind(mark);
    if (at == std::string::npos) continue;
    std::string e = number.substr(at + mark.size());
    if (!e.empty() && e.size() <= 5 && e.find(' ') == std::string::npos) {
      extension = e;
      number = number.substr(0, at);
      return;
    }
  }
  if (low.size() >= 2 && low[0] == 'x' && number.size() <= 6 && number.find(' ') == std::string::npos) {
    extension = number.substr(1);
    number.clear();
  }
}

// The lines of a text, unfolded, with the line each begins on.
std::vector<std::pair<std::string, int>> unfolded_lines(std::string_view text) {
  std::vector<std::pair<std::string, int>> lines;
  int number = 0;
  bool soft_break = false;  // a quoted-printable line ended with "="
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line(text.substr(at, end - at));
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!lines.empty() && (soft_break || (!line.empty() && (line[0] == ' ' || line[0] == '\t')))) {
      lines.back().first += soft_break ? line : line.substr(1);
    } else if (!line.empty()) {
      lines.emplace_back(line, number);
    } else {
      soft_break = false;
      continue;
    }
    std::string& last = lines.back().first;
    soft_break = !last.empty() && last.back() == '=' && lower(last).find("quoted-printable") != std::string::npos;
    if (soft_break) last.pop_back();
  }
  return lines;
}

bool parse_property(const std::string& line, int number, Property& p) {
  bool quoted = false;
  std::size_t colon = std::string::npos;
  for (std::size_t i = 0; i < line.size() && colon == std::string::npos; ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) colon = i;
  }
  if (colon == std::string::npos) return false;
  std::vector<std::string> head = components(line.substr(0, colon), ';');
  std::string name = head[0];
  name = name.substr(name.find('.') == std::string::npos ? 0 : name.find('.') + 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  p.name = name;
  p.params.assign(head.begin() + 1, head.end());
  p.value = line.substr(colon + 1);
  p.line = number;
  if (has_param(p, "encoding", "quoted-printable") || has_param(p, "type", "quoted-printable"))
    p.value = quoted_printable(p.value);
  return true;
}

// The entries of one card; false with the reason when it cannot be stored.
class CardReader {
 public:
  void start() {
    properties_.clear();
    problem_.clear();
  }
  void add(const Property& p) { properties_.push_back(p); }
  const std::string& problem() const { return problem_; }

  bool entries(std::vector<teledit::RecordFields>& out, std::string& name_shown) {
    std::string family, given, formatted, note;
    for (const Property& p : properties_) {
      if (p.name == "N" && family.empty() && given.empty()) {
        std::vector<std::string> n = components(p.value, ';');
        n.resize(3);
        if (!text(p, n[0], family) || !text(p, n[1] + " " + n[2], given)) return false;
      } else if (p.name == "FN" && formatted.empty()) {
        if (!text(p, text_value(p.value), formatted)) return false;
      }
    }
    trim(family);
    trim(formatted);
    name_shown = capitals(family.empty() ? formatted : family);
    for (const Property& p : properties_) {
      if (p.name != "NOTE" || !note.empty()) continue;
      // A note of several lines becomes one: the comments are a single line.
      std::string value = text_value(p.value);
      std::replace(value.begin(), value.end(), '\n', ' ');
      if (!text(p, value, note)) return false;
    }
    if (family.empty() && !formatted.empty()) {
      // Only the formatted name: its last word is the last name, the words before give initials.
      std::size_t last = formatted.find_last_of(' ');
      family = last == std::string::npos ? formatted : formatted.substr(last + 1);
      given = last == std::string::npos ? "" : formatted.substr(0, last);
    }
    name_shown = capitals(family);
    if (family.empty()) return fail("no name");
    std::string initials;
    bool word_start = true;
    for (char c : given) {
      bool separator = c == ' ' || c == '.' || c == ',' || c == '-' || c == '\n';
      if (!separator && word_start && initials.size() < teledit::kInitials) initials += c;
      word_start = separator;
    }
    std::vector<const Property*> numbers;
    for (const Property& p : properties_)
      if (p.name == "TEL") numbers.push_back(&p);
    EntryText e{family, initials, "", "", note};
    if (numbers.empty()) return stored(e, out);
    for (const Property* p : numbers) {
      std::string number, extension;
      tel_number(*p, number, extension);
      if (!text(*p, number, e.number) || !text(*p, extension, e.extension)) return false;
      // A card with several numbers: each entry tells which it is, unless the card has a note.
      e.comments = note;
      if (numbers.size() > 1 && note.empty() && !text(*p, first_type(*p), e.comments)) return false;
      if (!stored(e, out)) return false;
    }
    return true;
  }

 private:
  static void trim(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  }
  bool fail(const std::string& reason) {
    if (problem_.empty()) problem_ = reason;
    return false;
  }
  // A value in code page 437.
  bool text(const Property& p, const std::string& utf8, std::string& out) {
    TextRefusal bad;
    if (utf8_to_cp437(utf8, out, bad)) return true;
    return fail("line " + std::to_string(p.line) + ", " + p.name + " " + refusal_text(bad));
  }
  bool stored(const EntryText& e, std::vector<teledit::RecordFields>& out) {
    teledit::RecordFields f;
    std::string reason;
    if (!entry_record(e, f, reason)) return fail(reason);
    out.push_back(f);
    return true;
  }

  std::string problem_;  // why the card cannot be stored
  std::vector<Property> properties_;
};

// A card's UID from the entry itself (and how many equal entries came before it), so that the
// same directory gives the same cards every time.
std::string uid_of(const teledit::RecordFields& f, std::vector<uint64_t>& seen) {
  uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (uint8_t b : teledit::body_bytes(f)) hash = (hash ^ b) * 0x100000001b3ull;
  auto repeats = static_cast<unsigned>(std::count(seen.begin(), seen.end(), hash));
  seen.push_back(hash);
  char uid[48];
  std::snprintf(uid, sizeof uid, "desk-tel-%016llx-%u", static_cast<unsigned long long>(hash), repeats);
  return uid;
}

}  // namespace

std::string write_vcards(const std::vector<teledit::RecordFields>& records, int version) {
  std::string out;
  std::vector<uint64_t> seen;
  for (const teledit::RecordFields& f : records) {
    EntryText e = entry_text(f);
    std::string last = escaped(cp437_to_utf8(e.last_name)), given;
    for (char c : e.initials)
      if (c != ' ') given += std::string(1, c) + ".";
    given = escaped(cp437_to_utf8(given));
    put_folded_line(out, "BEGIN:VCARD");
    put_folded_line(out, version == 4 ? "VERSION:4.0" : "VERSION:3.0");
    put_folded_line(out, "N:" + last + ";" + given + ";;;");
    put_folded_line(out, "FN:" + (given.empty() ? last : given + " " + last));
    put_folded_line(out, "UID:" + uid_of(f, seen));
    std::string number = cp437_to_utf8(e.number), extension = cp437_to_utf8(e.extension);
    if (!number.empty() || !extension.empty()) {
      std::string shown = number + (extension.empty() ? "" : (number.empty() ? "x" : " x") + extension);
      // Version 4 writes a tel: address where the number reads the same in one; else, as 3.0
      // does, the text the entry shows.
      if (version == 4 && percent_encoded(number) == number && percent_encoded(extension) == extension) {
        put_folded_line(out, "TEL;VALUE=uri;TYPE=\"work,voice\":tel:" + number +
                                 (extension.empty() ? "" : ";ext=" + extension));
      } else if (version == 4) {
        put_folded_line(out, "TEL;VALUE=text;TYPE=\"work,voice\":" + escaped(shown));
      } else {
        put_folded_line(out, "TEL;TYPE=WORK,VOICE:" + escaped(shown));
      }
    }
    if (!e.comments.empty()) put_folded_line(out, "NOTE:" + escaped(cp437_to_utf8(e.comments)));
    put_folded_line(out, "END:VCARD");
  }
  return out;
}

void read_vcards(std::string_view text, std::vector<CardEntry>& entries, std::vector<std::string>& errors) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int card = 0, begun_at = 0, depth = 0;
  CardReader reader;
  for (const auto& [line, number] : unfolded_lines(text)) {
    Property p;
    if (!parse_property(line, number, p)) continue;
    std::string value = lower(p.value);
    if (p.name == "BEGIN" && value == "vcard") {
      if (depth++ == 0) {
        ++card;
        begun_at = number;
        reader.start();
      }
      continue;
    }
    if (depth == 0) continue;
    if (p.name == "END" && value == "vcard") {
      if (--depth > 0) continue;
      std::vector<teledit::RecordFields> found;
      std::string name;
      if (reader.entries(found, name)) {
        for (const teledit::RecordFields& f : found) entries.push_back({f, card, begun_at});
      } else {
        errors.push_back("card " + std::to_string(card) + " (line " + std::to_string(begun_at) +
                         (name.empty() ? "" : ", " + name) + "): " + reader.problem());
      }
      continue;
    }
    if (depth == 1) reader.add(p);
  }
  if (depth > 0)
    errors.push_back("card " + std::to_string(card) + " (line " + std::to_string(begun_at) + "): no END:VCARD");
}

}  // namespace telcsv
