// Taking a card apart into its properties as written, the entry it maps to, and rewriting only
// the mapped properties.
#include "tools/telcsv/card_merge.h"

#include <array>

#include "tools/telcsv/entry_text.h"
#include "tools/telcsv/vcard.h"

namespace telcsv {

namespace {

constexpr std::array<std::string_view, 4> kMapped = {"N", "FN", "TEL", "NOTE"};
enum Mapped { kN, kFn, kTel, kNote };

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Where a content line's name and parameters end: its first colon outside quotes.
std::size_t value_start(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) return i;
  }
  return std::string::npos;
}

std::string property_name(const std::string& line) {
  std::string head = line.substr(0, std::min(value_start(line), line.find(';')));
  std::string name = head.substr(head.find('.') == std::string::npos ? 0 : head.find('.') + 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return name;
}

std::string value_of(const std::string& line) {
  std::size_t colon = value_start(line);
  return colon == std::string::npos ? "" : line.substr(colon + 1);
}

// The first property of the card itself under each mapped name (-1 where it has none), and its END.
struct MappedPlaces {
  std::array<int, 4> at = {-1, -1, -1, -1};
  int end = -1;
};
MappedPlaces mapped_places(const CardText& card) {
  MappedPlaces p;
  for (int i = 0; i < static_cast<int>(card.properties.size()); ++i) {
    const CardProperty& prop = card.properties[i];
    if (!prop.main) continue;
    if (prop.name == "END") p.end = i;
    for (std::size_t k = 0; k < kMapped.size(); ++k)
      if (prop.name == kMapped[k] && p.at[k] < 0) p.at[k] = i;
  }
  return p;
}

bool is_uri(const std::string& line) {
  std::string head = lower(line.substr(0, value_start(line)));
  return head.find(";value=uri") != std::string::npos || lower(value_of(line)).starts_with("tel:");
}

// `existing`'s name, group and parameters (but for a character set or transfer encoding, which
// the new value does not have) with the value of `written`.
std::string with_value(const std::string& existing, const std::string& written) {
  std::string head = existing.substr(0, value_start(existing)), kept;
  for (std::size_t at = 0; at <= head.size();) {
    std::size_t semi = std::min(head.find(';', at), head.size());
    std::string part = head.substr(at, semi - at), low = lower(part);
    if (at == 0 || !(low.starts_with("encoding=") || low.starts_with("charset=") || low == "quoted-printable"))
      kept += (at == 0 ? "" : ";") + part;
    at = semi + 1;
  }
  return kept + ":" + value_of(written);
}

// The mapped properties of the card an export writes for `fields`, unfolded ("" where it has none).
std::array<std::string, 4> written_lines(const teledit::RecordFields& fields, int version) {
  std::array<std::string, 4> lines;
  CardText written = parse_card(write_vcards({fields}, version));
  MappedPlaces p = mapped_places(written);
  for (std::size_t k = 0; k < kMapped.size(); ++k)
    if (p.at[k] >= 0) lines[k] = written.properties[p.at[k]].line;
  // An entry without a number keeps an empty TEL, where an export writes none: a card without one
  // is a contact the directory does not take in, and another number of the card would move up.
  if (lines[kTel].empty()) lines[kTel] = version == 4 ? "TEL;VALUE=text;TYPE=\"work,voice\":" : "TEL;TYPE=WORK,VOICE:";
  return lines;
}

std::string folded(const std::string& line, const std::string& line_end) {
  std::string out;
  put_folded_line(out, line);
  if (line_end == "\r\n") return out;
  std::string converted;
  for (char c : out)
    if (c != '\r') converted += c;
  return converted;
}

}  // namespace

CardText parse_card(std::string_view text) {
  CardText card;
  std::size_t crlf = text.find("\r\n"), lf = text.find('\n');
  if (lf != std::string_view::npos && crlf != lf - 1) card.line_end = "\n";
  int depth = 0, cards = 0;
  bool soft_break = false;  // a quoted-printable line ended with "="
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    std::string raw(text.substr(at, end - at));
    at = end;
    std::string line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    bool continued = !card.properties.empty() && !line.empty() && (soft_break || line[0] == ' ' || line[0] == '\t');
    if (continued) {
      CardProperty& last = card.properties.back();
      last.raw += raw;
      last.line += soft_break ? line : line.substr(1);
    } else {
      CardProperty p{raw, line, property_name(line), false};
      std::string value = lower(value_of(line));
      if (p.name == "BEGIN" && value == "vcard" && depth++ == 0) ++cards;
      p.main = cards == 1 && depth == 1;
      if (p.name == "END" && value == "vcard" && depth > 0) --depth;
      card.properties.push_back(p);
    }
    const std::string& last = card.properties.back().line;
    soft_break = !last.empty() && last.back() == '=' && lower(last).find("quoted-printable") != std::string::npos;
    if (soft_break) card.properties.back().line.pop_back();
    if (card.properties.back().name == "VERSION" && value_of(last).starts_with("4")) card.version = 4;
  }
  return card;
}

CardMapping card_entry(const CardText& card) {
  MappedPlaces p = mapped_places(card);
  std::string mini = "BEGIN:VCARD\r\n";
  for (int at : p.at)
    if (at >= 0) mini += card.properties[at].line + "\r\n";
  mini += "END:VCARD\r\n";
  std::vector<CardEntry> entries;
  std::vector<std::string> errors;
  read_vcards(mini, entries, errors);
  CardMapping m;
  if (entries.empty()) {
    // "card 1 (line 1, NAME): line 3, NOTE the character ...": the reason, without the places
    // of the card made here.
    std::string reason = errors.empty() ? "no name" : errors[0];
    reason = reason.substr(reason.find("): ") == std::string::npos ? 0 : reason.find("): ") + 3);
    if (reason.starts_with("line ")) reason = reason.substr(reason.find(", ") + 2);
    m.reason = reason;
    return m;
  }
  m.mapped = true;
  m.fields = entries[0].fields;
  m.holdable = p.at[kTel] >= 0;
  if (!m.holdable) m.reason = "no number";
  return m;
}

std::string merged_card(const CardText& card, const teledit::RecordFields& fields) {
  CardMapping now = card_entry(card);
  EntryText want = entry_text(fields), have = entry_text(now.fields);
  std::array<bool, 4> changed{};
  changed[kN] = changed[kFn] = !now.mapped || want.last_name != have.last_name || want.initials != have.initials;
  changed[kTel] = !now.mapped || want.number != have.number || want.extension != have.extension;
  changed[kNote] = !now.mapped || want.comments != have.comments;

  MappedPlaces p = mapped_places(card);
  std::array<std::string, 4> text3 = written_lines(fields, 3), text4 = written_lines(fields, 4);
  auto rewritten = [&](std::size_t k, int at) -> std::string {
    if (text3[k].empty()) return {};
    if (at < 0) return card.version == 4 ? text4[k] : text3[k];
    const std::string& existing = card.properties[at].line;
    // A tel: address stays one where the number reads the same in one; else it becomes text.
    if (k == kTel && is_uri(existing)) return is_uri(text4[k]) ? with_value(existing, text4[k]) : text4[k];
    return with_value(existing, text3[k]);
  };
  std::string out;
  for (int i = 0; i < static_cast<int>(card.properties.size()); ++i) {
    if (i == p.end)
      for (std::size_t k = 0; k < kMapped.size(); ++k)
        if (changed[k] && p.at[k] < 0 && !text3[k].empty()) out += folded(rewritten(k, -1), card.line_end);
    std::size_t k = 0;
    while (k < kMapped.size() && !(p.at[k] == i && changed[k])) ++k;
    if (k == kMapped.size()) {
      out += card.properties[i].raw;
    } else if (std::string line = rewritten(k, i); !line.empty()) {
      out += folded(line, card.line_end);
    }
  }
  return out;
}

std::string new_card(const teledit::RecordFields& fields, const std::string& uid) {
  return merged_card(parse_card("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nEND:VCARD\r\n"), fields);
}

}  // namespace telcsv
