// Laying a document out in the viewer's files.
#include "tools/pagedoc/document_build.h"

#include <algorithm>

namespace pagedoc {

namespace {

constexpr char kEndMark = '\x1A';
constexpr const char* kLineEnd = "\r\n";
constexpr std::size_t kMaxEntries = 384;
constexpr std::size_t kContentsBuffer = 18432;  // the viewer reads this much of the contents
constexpr uint32_t kHeadingLead = 49;           // the viewer looks for a heading from this far before
constexpr int kMaxVolumes = 26;

struct Limits {
  std::size_t menu;  // visible characters of a menu line
  std::size_t text;  // visible characters of a text line
};

Limits limits_of(Layout layout) { return layout == Layout::wide ? Limits{59, 79} : Limits{49, 60}; }

// Characters that take a cell: the '~' of a heading does not.
std::size_t visible(const std::string& s) {
  return s.size() - static_cast<std::size_t>(std::count(s.begin(), s.end(), '~'));
}

class Builder {
 public:
  Builder(const Source& source, const BuildOptions& options)
      : source_(source), options_(options), limits_(limits_of(options.layout)) {}

  BuildResult build() {
    if (source_.topics.empty()) problem(1, "the document has no topic (a topic begins with @topic)");
    lay_out_contents();
    lay_out_volumes();
    std::stable_sort(result_.problems.begin(), result_.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return std::move(result_);
  }

 private:
  void problem(int line, std::string reason) { result_.problems.push_back({line, std::move(reason)}); }

  // A line the menu shows as it stands: it must fit and must not read as an entry.
  void check_menu_text(int line, const std::string& shown, const std::string& what) {
    if (visible(shown) > limits_.menu)
      problem(line, what + " takes " + std::to_string(visible(shown)) + " columns of the menu's " +
                        std::to_string(limits_.menu));
    if (shown.find("..") != std::string::npos)
      problem(line, what + " holds \"..\", which the menu takes for the dot leader that ends an entry");
  }

  void add_contents_line(int line, const std::string& text) {
    std::string& con = result_.files.contents;
    con += text + kLineEnd;
    // Its end mark included, the file must stay shorter than the buffer, or the end mark is read
    // as text.
    if (con.size() + 1 >= kContentsBuffer && !contents_too_long_) {
      contents_too_long_ = true;
      problem(line, "the contents file grows past " + std::to_string(kContentsBuffer - 1) +
                        " bytes here, more than the viewer reads");
    }
  }

  void empty_contents_line(int line) {
    const std::string& con = result_.files.contents;
    if (!con.empty() && !con.ends_with("\r\n\r\n")) add_contents_line(line, "");
  }

  void lay_out_contents() {
    std::size_t entries = 0;
    bool after_introduction = false;
    for (const ContentsLine& c : source_.contents) {
      if (c.kind == ContentsKind::introduction) {
        check_menu_text(c.line, c.text, "the line");
        add_contents_line(c.line, c.text);
        after_introduction = true;
        continue;
      }
      // An empty line after the introduction and around section titles keeps them out of the
      // entries.
      if (after_introduction) empty_contents_line(c.line);
      after_introduction = false;
      if (c.kind == ContentsKind::section) {
        check_menu_text(c.line, c.text, "the section title");
        empty_contents_line(c.line);
        add_contents_line(c.line, c.text);
        add_contents_line(c.line, "");
        continue;
      }
      const Topic& t = source_.topics[static_cast<std::size_t>(c.topic)];
      if (++entries == kMaxEntries + 1) problem(t.line, "more than " + std::to_string(kMaxEntries) + " topics");
      std::string entry = (t.in_section ? "  " : "") + t.menu;
      check_menu_text(t.line, entry + " ", "the menu entry");
      add_contents_line(t.line, leader_line(entry, t.page));
    }
    result_.files.contents += kEndMark;
  }

  // The entry, the blank after it and the dot leader that ends it: the menu shows "entry " and
  // one blank for the leader, as it did for a leader of any length. The page follows unseen.
  static std::string leader_line(const std::string& entry, const std::string& page) {
    return entry + " .." + (page.empty() ? "" : " " + page);
  }

  void lay_out_volumes() {
    std::vector<std::string>& volumes = result_.files.volumes;
    for (const Topic& t : source_.topics) {
      std::string text;
      std::vector<std::pair<uint32_t, int>> starts;
      for (const TextLine& l : t.text) {
        if (visible(l.bytes) > limits_.text)
          problem(l.line, "the line takes " + std::to_string(visible(l.bytes)) + " columns of the text's " +
                              std::to_string(limits_.text));
        starts.push_back({static_cast<uint32_t>(text.size()), l.line});
        text += l.bytes + kLineEnd;
      }
      if (text.size() + 1 > options_.volume_size) {
        problem(t.line, "the topic takes " + std::to_string(text.size() + 1) + " bytes, more than a volume of " +
                            std::to_string(options_.volume_size));
        continue;
      }
      if (volumes.empty() || volumes.back().size() + text.size() + 1 > options_.volume_size) {
        if (volumes.size() == kMaxVolumes) {
          problem(t.line, "the document needs more than " + std::to_string(kMaxVolumes) + " volumes");
          return;
        }
        volumes.emplace_back();
        line_starts_.clear();
      }
      std::string& volume = volumes.back();
      auto position = static_cast<uint32_t>(volume.size());
      check_heading_lead(volume, position);
      for (auto [offset, line] : starts) line_starts_.push_back({position + offset, line});
      volume += text;
      result_.files.lookup += lookup_entry(static_cast<char>('A' + volumes.size() - 1), position);
    }
    for (std::string& v : volumes) v += kEndMark;
  }

  // The viewer takes the first '~' from 49 bytes before a topic for the topic's heading.
  void check_heading_lead(const std::string& volume, uint32_t position) {
    uint32_t from = position > kHeadingLead ? position - kHeadingLead : 0;
    std::size_t tilde = volume.find('~', from);
    if (tilde == std::string::npos) return;
    auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), static_cast<uint32_t>(tilde),
                                  [](uint32_t at, const std::pair<uint32_t, int>& start) { return at < start.first; });
    problem(std::prev(after)->second,
            "a '~' this close (" + std::to_string(position - tilde) +
                " bytes) before the next topic would be taken for its heading; " "lengthen the topic or move the '~'");
  }

  static std::string lookup_entry(char volume, uint32_t position) {
    std::string e(4, '\0');
    e += volume;
    e += static_cast<char>(position >> 16);
    e += static_cast<char>(position & 0xFF);
    e += static_cast<char>(position >> 8 & 0xFF);
    return e;
  }

  const Source& source_;
  BuildOptions options_;
  Limits limits_;
  BuildResult result_;
  bool contents_too_long_ = false;
  std::vector<std::pair<uint32_t, int>> line_starts_;  // of the lines in the current volume
};

}  // namespace

BuildResult build_document(const Source& source, const BuildOptions& options) {
  return Builder(source, options).build();
}

}  // namespace pagedoc
