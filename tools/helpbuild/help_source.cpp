// Parsing and checking the help source, and laying out the help file.
#include "help_source.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "pc/machine/cp437.h"

namespace helpbuild {

namespace {

constexpr int kLastPage = 1023;

bool fail(std::string& error, int line, const std::string& what) {
  error = "line " + std::to_string(line) + ": " + what;
  return false;
}

// UTF-8 to code page 437; false for a character the screen cannot show as text.
bool to_cp437(const std::string& utf8, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = pc::utf8_next(utf8.data(), utf8.size(), i);
    int code = pc::cp437_from_unicode(c);
    if (code < 0x20 || code == 0x7F) return false;  // also control bytes: the reader would act on some
    out += static_cast<char>(code);
  }
  return true;
}

bool page_header(const std::string& line, int at, HelpPage& page, std::string& error) {
  std::istringstream in(line.substr(5));
  std::string number, kind, extra;
  in >> number >> kind >> extra;
  if (number.empty() || !std::all_of(number.begin(), number.end(), ::isdigit) || number.size() > 4 ||
      std::stoi(number) > kLastPage)
    return fail(error, at, "a page needs a number from 0 to " + std::to_string(kLastPage));
  if (kind.size() != 1 || std::string("SFML").find(kind[0]) == std::string::npos)
    return fail(error, at, "page kind must be S, F, M or L, not \"" + kind + "\"");
  if (!extra.empty()) return fail(error, at, "unexpected \"" + extra + "\" after the page kind");
  page = HelpPage{std::stoi(number), kind[0], {}, at};
  return true;
}

// F and M pages go on to the next page, M and L back to the one before: those must exist.
bool check_groups(const std::vector<HelpPage>& pages, std::string& error) {
  std::map<int, const HelpPage*> by_number;
  for (const HelpPage& p : pages) by_number[p.number] = &p;
  for (const HelpPage& p : pages) {
    bool forward = p.kind == 'F' || p.kind == 'M', back = p.kind == 'M' || p.kind == 'L';
    if (forward && !by_number.count(p.number + 1))
      return fail(error, p.source_line, "page " + std::to_string(p.number) + " pages on to a page that does not exist");
    if (back && (p.number == 0 || !by_number.count(p.number - 1)))
      return fail(error, p.source_line,
                  "page " + std::to_string(p.number) + " pages back to a page that does not exist");
  }
  return true;
}

}  // namespace

bool parse_help_source(const std::string& text, std::vector<HelpPage>& pages, std::string& error) {
  pages.clear();
  std::istringstream in(text);
  std::string line;
  bool in_page = false;
  HelpPage page;
  for (int at = 1; std::getline(in, line); ++at) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("@page", 0) == 0) {
      if (in_page) return fail(error, page.source_line, "page " + std::to_string(page.number) + " has no @end");
      if (!page_header(line, at, page, error)) return false;
      for (const HelpPage& p : pages)
        if (p.number == page.number) return fail(error, at, "page " + std::to_string(page.number) + " given twice");
      in_page = true;
    } else if (line == "@end") {
      if (!in_page) return fail(error, at, "@end outside a page");
      pages.push_back(page);
      in_page = false;
    } else if (in_page) {
      std::string shown;
      if (!to_cp437(line, shown)) return fail(error, at, "a character the screen cannot show");
      if (static_cast<int>(shown.size()) > kLongestLine)
        return fail(error, at, "line longer than " + std::to_string(kLongestLine) + " characters");
      if (static_cast<int>(page.lines.size()) == kMostLines)
        return fail(error, at,
                    "page " + std::to_string(page.number) + " has more than " + std::to_string(kMostLines) + " lines");
      page.lines.push_back(shown);
    } else if (!line.empty() && line[0] != '#') {
      return fail(error, at, "text outside a page");
    }
  }
  if (in_page) return fail(error, page.source_line, "page " + std::to_string(page.number) + " has no @end");
  if (pages.empty()) return fail(error, 1, "no pages");
  return check_groups(pages, error);
}

std::string build_help_file(const std::vector<HelpPage>& pages) {
  int last = 0;
  for (const HelpPage& p : pages) last = std::max(last, p.number);
  std::string body;
  std::vector<uint32_t> offsets(static_cast<std::size_t>(last) + 1, 0);
  uint32_t start = static_cast<uint32_t>(offsets.size() * 4);
  std::vector<bool> present(offsets.size(), false);
  for (const HelpPage& p : pages) {
    offsets[static_cast<std::size_t>(p.number)] = start + static_cast<uint32_t>(body.size());
    present[static_cast<std::size_t>(p.number)] = true;
    body += p.kind;  // the first line follows the kind byte on its line
    for (const std::string& l : p.lines) body += l + "\r\n";
    body += "\f\r\n";
  }
  std::string file;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    uint32_t o = present[i] ? offsets[i] : start + static_cast<uint32_t>(body.size());
    for (int b = 0; b < 4; ++b) file += static_cast<char>(o >> (8 * b));
  }
  return file + body;
}

}  // namespace helpbuild
