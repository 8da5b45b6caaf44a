// Reading a document's source.
#include "tools/pagedoc/page_source.h"

#include <cstdio>

#include "pc/machine/cp437.h"

namespace pagedoc {

namespace {

constexpr int kTabStop = 8;

std::string trimmed(std::string_view s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

// UTF-8 to code page 437, tabs to blanks up to the next tab stop.
std::string to_cp437(std::string_view utf8, int line, std::vector<Problem>& problems) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = pc::utf8_next(utf8.data(), utf8.size(), i);
    if (c == U'\t') {
      do out += ' ';
      while (out.size() % kTabStop != 0);
      continue;
    }
    int code = c == 0xFFFD ? -1 : pc::cp437_from_unicode(c);
    if (code < 0) {
      char name[32];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
      problems.push_back({line, c == 0xFFFD ? std::string("the line is not valid UTF-8")
                                            : std::string("character ") + name + " has no code page 437 form"});
      continue;
    }
    out += static_cast<char>(code);
  }
  return out;
}

class Reader {
 public:
  explicit Reader(std::vector<Problem>& problems) : problems_(problems) {}

  void line(int number, std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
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

  void directive(int number, std::string_view d) {
    std::size_t space = d.find(' ');
    std::string_view word = d.substr(0, space);
    std::string_view rest = space == std::string_view::npos ? std::string_view{} : d.substr(space + 1);
    if (word == "contents") {
      if (reading_ != Reading::start) return problem(number, "@contents must come before every section and topic");
      reading_ = Reading::introduction;
    } else if (word == "section") {
      end_block();
      std::string title = trimmed(to_cp437(rest, number, problems_));
      if (title.empty()) problem(number, "a section needs a title");
      source_.contents.push_back({ContentsKind::section, number, title});
      in_section_ = true;
      reading_ = Reading::between;
    } else if (word == "topic") {
      end_block();
      std::string entry = to_cp437(rest, number, problems_);
      std::size_t bar = entry.find('|');
      Topic t;
      t.line = number;
      t.menu = trimmed(entry.substr(0, bar));
      if (bar != std::string::npos) t.page = trimmed(entry.substr(bar + 1));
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
    std::string bytes = to_cp437(raw, number, problems_);
    switch (reading_) {
      case Reading::topic: source_.topics.back().text.push_back({number, std::move(bytes)}); break;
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
