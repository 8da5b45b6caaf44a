// Reading a document's source.
#include "tools/pagedoc/page_source.h"

#include <cstdio>

#include "pc/machine/cp437.h"

namespace pagedoc {

namespace {

constexpr int kTabStop = 8;
constexpr int kLf = 0x0A, kFormFeed = 0x0C, kCr = 0x0D;
// At the top of the window the viewer passes over bytes 00h-0Ah; 0Ah is refused everywhere.
constexpr int kLastLeftOutAtTop = 0x09;

std::string trimmed(std::string_view s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

// What a piece of the source becomes in the document: each place refuses the bytes the viewer
// would act on there instead of showing them.
enum class Place { text, introduction, section, entry, page };

std::string unicode_name(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// The character as the author sees it in the source, with its code.
std::string character_name(char32_t c) {
  if (c < 0x20 || c == 0x7F) return "character " + unicode_name(c);
  std::string glyph;
  pc::append_utf8(glyph, c);
  return "character " + glyph + " (" + unicode_name(c) + ")";
}

// Why the viewer could not take `code`, the byte of character `c`, at this place; empty when it
// can. `line_start`: the byte would begin a line of the text.
std::string refusal(Place place, char32_t c, int code, bool line_start) {
  switch (place) {
    case Place::text:
      if (c == U'\r') return "a carriage return inside the line would end it";
      if (code == kCr) return character_name(c) + " is byte 0Dh, which ends a line in the viewer";
      if (code == kLf) return character_name(c) + " is byte 0Ah, which the viewer takes for a line end";
      if (code == kFormFeed)
        return character_name(c) + " is byte 0Ch, a page break: the viewer shows a bar over the rest of the row";
      if (line_start && code <= kLastLeftOutAtTop)
        return character_name(c) + " at the start of a line is left out when the line is at the top of the window; "
                                   "indent it";
      return {};
    case Place::page:
      if (code == kCr) return "the page holds " + character_name(c) + ", byte 0Dh, which would end the contents line";
      return {};
    case Place::introduction:
    case Place::section:
    case Place::entry: break;
  }
  const char* what = place == Place::introduction ? "the line" : place == Place::section ? "the section title"
                                                                                          : "the menu entry";
  if (code < 0x20) return std::string(what) + " holds a control character";
  if (code == '~') return std::string(what) + " holds a '~', which the menu does not show";
  return {};
}

// Calls `take(character, its byte or -1, its column)` for each character of `utf8`, the first of
// which stands at `column` of its line.
template <class Take>
void for_each_character(std::string_view utf8, int column, Take take) {
  for (std::size_t i = 0; i < utf8.size(); ++column) {
    char32_t c = pc::utf8_next(utf8.data(), utf8.size(), i);
    take(c, c == 0xFFFD ? -1 : pc::cp437_from_unicode(c), column);
  }
}

// UTF-8 to code page 437, tabs to blanks up to the next tab stop; `column` is that of the first
// character. What the place cannot take is added to `problems`.
std::string to_cp437(std::string_view utf8, int line, int column, Place place, std::vector<Problem>& problems) {
  std::string out;
  for_each_character(utf8, column, [&](char32_t c, int code, int at) {
    if (c == U'\t') {
      do out += ' ';
      while (out.size() % kTabStop != 0);
      return;
    }
    if (code < 0) {
      problems.push_back({line, c == 0xFFFD ? std::string("the line is not valid UTF-8")
                                            : "character " + unicode_name(c) + " has no code page 437 form"});
      return;
    }
    if (std::string why = refusal(place, c, code, out.empty()); !why.empty()) problems.push_back({line, why, at});
    out += static_cast<char>(code);
  });
  return out;
}

class Reader {
 public:
  explicit Reader(std::vector<Problem>& problems) : problems_(problems) {}

  void line(int number, std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    line_ = raw;
    if (raw.starts_with("@@")) return text(number, raw.substr(1));
    if (raw.starts_with("@#")) return;
    if (raw.starts_with("@")) return directive(number, raw.substr(1));
    text(number, raw);
  }

  Source finish() {
    end_block();
    return std::move(source_);
  }

 private:
  enum class Reading { start, introduction, between, topic };

  void problem(int line, std::string reason) { problems_.push_back({line, std::move(reason)}); }

  // The column of the first character of `part`, a piece of the line being read.
  int column_of(std::string_view part) const {
    int column = 1;
    for_each_character(line_.substr(0, static_cast<std::size_t>(part.data() - line_.data())), 1,
                       [&](char32_t, int, int) { ++column; });
    return column;
  }

  std::string converted(int number, std::string_view part, Place place) {
    return to_cp437(part, number, column_of(part), place, problems_);
  }

  void directive(int number, std::string_view d) {
    std::size_t space = d.find(' ');
    std::string_view word = d.substr(0, space);
    // Without a blank the rest is empty, at the end of the line (so it has a column too).
    std::string_view rest = d.substr(space == std::string_view::npos ? d.size() : space + 1);
    if (word == "contents") {
      if (reading_ != Reading::start) return problem(number, "@contents must come before every section and topic");
      reading_ = Reading::introduction;
    } else if (word == "section") {
      end_block();
      std::string title = trimmed(converted(number, rest, Place::section));
      if (title.empty()) problem(number, "a section needs a title");
      source_.contents.push_back({ContentsKind::section, number, title});
      in_section_ = true;
      reading_ = Reading::between;
    } else if (word == "topic") {
      end_block();
      std::size_t bar = rest.find('|');
      Topic t;
      t.line = number;
      t.menu = trimmed(converted(number, rest.substr(0, bar), Place::entry));
      if (bar != std::string_view::npos) t.page = trimmed(converted(number, rest.substr(bar + 1), Place::page));
      t.in_section = in_section_;
      source_.contents.push_back({ContentsKind::topic, number, {}, static_cast<int>(source_.topics.size())});
      source_.topics.push_back(std::move(t));
      reading_ = Reading::topic;
    } else if (word == "page") {
      if (reading_ != Reading::topic) return problem(number, "@page belongs inside a topic");
      source_.topics.back().text.push_back({number, "\x0C"});
    } else {
      problem(number, "unknown directive @" + std::string(word) + " (write @@ for a line that begins with @)");
    }
  }

  void text(int number, std::string_view raw) {
    std::string bytes = converted(number, raw, reading_ == Reading::introduction ? Place::introduction : Place::text);
    switch (reading_) {
      case Reading::topic:
        if (source_.topics.back().text.empty() && source_.topics.back().menu.empty())
          check_entry_from_heading(number, raw);
        source_.topics.back().text.push_back({number, std::move(bytes)});
        break;
      case Reading::introduction: introduction_.push_back({number, std::move(bytes)}); break;
      case Reading::start:
      case Reading::between:
        if (!trimmed(bytes).empty()) problem(number, "text outside a topic (a topic begins with @topic)");
        break;
    }
  }

  // Closes what was being read.
  void end_block() {
    if (reading_ == Reading::introduction) {
      while (!introduction_.empty() && trimmed(introduction_.back().bytes).empty()) introduction_.pop_back();
      for (TextLine& l : introduction_)
        source_.contents.push_back({ContentsKind::introduction, l.line, std::move(l.bytes)});
      introduction_.clear();
    }
    if (reading_ == Reading::topic) check_heading(source_.topics.back());
  }

  // A topic without menu text takes its heading before the '~' for its entry: the characters
  // there that a text line may hold but the menu may not.
  void check_entry_from_heading(int number, std::string_view heading) {
    std::size_t tilde = heading.find('~');
    if (tilde == std::string_view::npos) return;
    bool line_start = true;
    for_each_character(heading.substr(0, tilde), column_of(heading), [&](char32_t c, int code, int at) {
      if (code >= 0 && c != U'\t' && refusal(Place::text, c, code, line_start).empty())
        if (std::string why = refusal(Place::entry, c, code, false); !why.empty())
          problems_.push_back({number, why, at});
      line_start = false;
    });
  }

  void check_heading(Topic& t) {
    if (t.text.empty()) return problem(t.line, "the topic has no heading line");
    const std::string& heading = t.text.front().bytes;
    std::size_t tilde = heading.find('~');
    if (tilde == std::string::npos)
      return problem(t.text.front().line, "the heading line (a topic's first line) has no '~' after the heading");
    if (t.menu.empty()) t.menu = trimmed(heading.substr(0, tilde));
    if (t.menu.empty()) problem(t.line, "the topic has no text for the menu");
  }

  std::vector<Problem>& problems_;
  std::string_view line_;  // the line being read, without its line end
  Source source_;
  Reading reading_ = Reading::start;
  bool in_section_ = false;
  std::vector<TextLine> introduction_;
};

}  // namespace

Source read_source(std::string_view utf8, std::vector<Problem>& problems) {
  Reader reader(problems);
  int number = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t end = utf8.find('\n', at);
    if (end == std::string_view::npos) end = utf8.size();
    reader.line(++number, utf8.substr(at, end - at));
    at = end + 1;
  }
  return reader.finish();
}

}  // namespace pagedoc
