// Entries to records and back: the shapes of the four number formats and the editor's limits.
#include "tools/telcsv/entry_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace telcsv {

namespace {

std::string trimmed_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string trimmed(std::string s) {
  s = trimmed_right(std::move(s));
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// `part` padded with blanks to `width`; false when it is longer.
bool padded(std::string part, std::size_t width, std::string& out) {
  if (part.size() > width) return false;
  part.resize(width, ' ');
  out += part;
  return true;
}

// The number bytes and format for a number text; false when it fits no format.
bool number_of(const std::string& text, uint8_t& format, std::string& number) {
  number.clear();
  const std::size_t n = text.size();
  if (text.find_first_not_of(' ') == std::string::npos) {
    format = 1;
    number.assign(teledit::number_width(1), ' ');
    return true;
  }
  if (n >= 10 && n <= 14 && text.starts_with("1(") && text[5] == ')' && text[9] == '-') {
    format = 2;
    return padded(text.substr(2, 3), 3, number) && padded(text.substr(6, 3), 3, number) &&
           padded(text.substr(10), 4, number);
  }
  if (n >= 4 && n <= 8 && text[3] == '-') {
    format = 1;
    return padded(text.substr(0, 3), 3, number) && padded(text.substr(4), 4, number);
  }
  if (n <= teledit::kShortNumber) {
    // As the editor stores a short number: ended by a NUL when it is shorter than the field.
    format = 3;
    number = text;
    number.resize(teledit::kShortNumber, '\0');
    return true;
  }
  std::string compact = text;
  if (n > teledit::kLongNumber)
    std::erase_if(compact, [](char c) { return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/'; });
  format = 4;
  return padded(compact, teledit::kLongNumber, number);
}

}  // namespace

std::string capitals(std::string s) {
  static constexpr std::pair<uint8_t, uint8_t> kPairs[] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                                           {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (char& c : s) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 'a' && b <= 'z') c = static_cast<char>(b - 32);
    for (auto [small, capital] : kPairs)
      if (b == small) c = static_cast<char>(capital);
  }
  return s;
}

std::string shown_number(const teledit::RecordFields& f) {
  if (f.number.find_first_not_of(std::string(" \0", 2)) == std::string::npos) return {};
  auto part = [&f](std::size_t at, std::size_t n) { return f.number.substr(std::min(at, f.number.size()), n); };
  switch (f.format) {
    case 1: return trimmed_right(part(0, 3) + "-" + part(3, 4));
    case 2: return trimmed_right("1(" + part(0, 3) + ")" + part(3, 3) + "-" + part(6, 4));
    default: return trimmed_right(teledit::short_number_text(f.number));  // up to a short number's NUL
  }
}

EntryText entry_text(const teledit::RecordFields& f) {
  return {f.last_name, trimmed_right(std::string(f.initials, teledit::kInitials)), shown_number(f), f.extension,
          f.comments};
}

bool entry_record(const EntryText& e, teledit::RecordFields& f, std::string& reason) {
  f.last_name = capitals(trimmed(e.last_name));
  if (f.last_name.empty() || f.last_name.size() > teledit::kNameMax) {
    reason = f.last_name.empty() ? "no last name"
                                 : "the last name \"" + f.last_name + "\" is longer than 20 characters";
    return false;
  }
  std::string initials = capitals(trimmed(e.initials));
  if (initials.size() > teledit::kInitials) {
    reason = "more than 2 initials";
    return false;
  }
  initials.resize(teledit::kInitials, ' ');
  f.initials[0] = initials[0];
  f.initials[1] = initials[1];
  if (!number_of(trimmed_right(e.number), f.format, f.number)) {
    reason = "the number \"" + trimmed(e.number) + "\" fits no number format (at most 20 characters)";
    return false;
  }
  f.extension = trimmed(e.extension);
  f.comments = trimmed_right(e.comments);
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

}  // namespace telcsv
