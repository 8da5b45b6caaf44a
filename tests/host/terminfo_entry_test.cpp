// Our reading of compiled terminfo entries against the terminal library's: every entry on the
// system, the search through TERMINFO, HOME and TERMINFO_DIRS, both formats and the extended
// strings in entries made by hand, and broken files, which must never be read out of bounds.
#include "pc/host/terminal/terminfo_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pc/host/terminal/terminal_type.h"
#include "tests/host/terminfo_fixture.h"
#include "tests/host/terminfo_reference.h"
#include "tests/support/test_folder.h"

namespace pc::host {
namespace {

using terminfo_fixture::Entry;

// Sets environment variables for a test and puts them back as they were.
class Environment {
 public:
  Environment() {
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME", "LINES", "COLUMNS"}) {
      const char* v = std::getenv(name);
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
      unsetenv(name);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  void unset(const char* name) { unsetenv(name); }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Every field that differs, by name, with both values.
std::string differences(const TerminalType& ours, const TerminalType& theirs) {
  std::string out;
  auto text = [&](const char* name, const std::string& a, const std::string& b) {
    if (a != b) out += std::string(name) + ": ours \"" + a + "\" theirs \"" + b + "\"\n";
  };
  auto number = [&](const char* name, long a, long b) {
    if (a != b) out += std::string(name) + ": ours " + std::to_string(a) + " theirs " + std::to_string(b) + "\n";
  };
  number("known", ours.known, theirs.known);
#define TEXT(f) text(#f, ours.f, theirs.f)
  TEXT(cup);
  TEXT(hpa);
  TEXT(cuf);
  TEXT(cub);
  TEXT(home);
  TEXT(cr);
  TEXT(clear);
  TEXT(el);
  TEXT(sgr);
  TEXT(sgr0);
  TEXT(bold);
  TEXT(smul);
  TEXT(rev);
  TEXT(blink);
  TEXT(setaf);
  TEXT(setab);
  TEXT(setf);
  TEXT(setb);
  TEXT(op);
  TEXT(civis);
  TEXT(cnorm);
  TEXT(cvvis);
  TEXT(ss);
  TEXT(se);
  TEXT(smcup);
  TEXT(rmcup);
  TEXT(smam);
  TEXT(rmam);
  TEXT(bel);
  TEXT(flash);
#undef TEXT
#define NUMBER(f) number(#f, ours.f, theirs.f)
  NUMBER(auto_margins);
  NUMBER(wrap_glitch);
  NUMBER(back_colour_erase);
  NUMBER(colours);
  NUMBER(pairs);
  NUMBER(entry_lines);
  NUMBER(entry_columns);
#undef NUMBER
  return out;
}

std::string compare(const char* name) { return differences(read_terminal_type(name), reference::terminal_type(name)); }

// The names of the entries in the system's folders.
std::set<std::string> system_entry_names() {
  namespace fs = std::filesystem;
  std::set<std::string> names;
  std::error_code e;
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    for (fs::recursive_directory_iterator it(folder, e), end; it != end; it.increment(e))
      if (it.depth() == 1 && !it->is_directory(e)) names.insert(it->path().filename().string());
  return names;
}

TEST(TerminfoEntry, EveryEntryOnTheSystemGivesWhatTheTerminalLibraryGives) {
  test_support::TestFolder home("terminfo-home");
  Environment env;
  env.set("HOME", home.root());
  std::set<std::string> names = system_entry_names();
  ASSERT_FALSE(names.empty()) << "no terminfo entries on this system";
  int known = 0;
  for (const std::string& name : names) {
    EXPECT_EQ(compare(name.c_str()), "") << name;
    known += read_terminal_type(name.c_str()).known;
  }
  EXPECT_GT(known, 0);
  // The size the entry gives yields to LINES and COLUMNS as the library lets them, in C's
  // notation for numbers, and only when they hold a positive number and nothing else.
  for (const char* value : {"50", "0x20", "010", " 7", "+9", "5x", "5 ", "-5", "0", "", "99999999999", "2147483647"}) {
    SCOPED_TRACE(std::string("LINES and COLUMNS \"") + value + "\"");
    env.set("LINES", value);
    env.set("COLUMNS", value);
    for (const char* name : {"xterm-256color", "vt100", "dumb", "linux"}) EXPECT_EQ(compare(name), "") << name;
  }
}

// Entries that tell which folder they came from by their number of colours.
std::string entry_with_colours(int colours) {
  return Entry{}.number(13, colours).number(14, 64).string(10, "\033[%i%p1%d;%p2%dH").bytes();
}

TEST(TerminfoEntry, TheSearchGoesWhereTheLibraryGoesInItsOrder) {
  test_support::TestFolder dirs("terminfo-search");
  dirs.put("own/x/xyz", entry_with_colours(1));
  dirs.put("home/.terminfo/x/xyz", entry_with_colours(2));
  dirs.put("first/x/xyz", entry_with_colours(3));
  dirs.put("second/x/xyz", entry_with_colours(4));
  dirs.put("broken/x/xyz", entry_with_colours(5).substr(0, 20));
  dirs.put("hex/78/xyz", entry_with_colours(6));  // 78 is x: folders named so are not looked in
  std::filesystem::create_directories(dirs.at("empty"));
  const std::string d = dirs.root() + "/";
  struct Case {
    const char *terminfo, *home, *terminfo_dirs;
    int colours;  // 0: not found
  } cases[] = {
      {"own", "home", "first:second", 1},
      {"empty", "home", "first:second", 2},
      {"", "home", "first", 2},          // an empty TERMINFO is none
      {"broken", "home", nullptr, 2},    // a file that is not an entry: the search goes on
      {nullptr, "empty", "first:second", 3},
      {nullptr, "empty", "second:first", 4},
      {nullptr, "empty", "broken:empty:second", 4},
      {nullptr, "empty", ":second", 4},  // the empty folder is /usr/share/terminfo: no xyz there
      {"hex", "empty", nullptr, 0},
      {"own/x/xyz", "empty", nullptr, 0},  // a file is no folder
      {nullptr, nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("TERMINFO ") + (c.terminfo ? c.terminfo : "unset") + ", HOME " +
                 (c.home ? c.home : "unset") + ", TERMINFO_DIRS " + (c.terminfo_dirs ? c.terminfo_dirs : "unset"));
    Environment env;
    if (c.terminfo) env.set("TERMINFO", *c.terminfo ? d + c.terminfo : "");
    if (c.home) env.set("HOME", d + c.home);
    if (c.terminfo_dirs) {
      std::string list;
      for (std::string_view rest = c.terminfo_dirs;;) {
        std::size_t colon = rest.find(':');
        std::string_view one = rest.substr(0, colon);
        if (!one.empty()) list += d + std::string(one);
        if (colon == std::string_view::npos) break;
        list += ':';
        rest.remove_prefix(colon + 1);
      }
      env.set("TERMINFO_DIRS", list);
    }
    TerminalType t = read_terminal_type("xyz");
    EXPECT_EQ(t.known ? t.colours : 0, c.colours);
    EXPECT_EQ(compare("xyz"), "");
  }
}

TEST(TerminfoEntry, NamesThatWouldLeaveTheFolderOrCannotBeFilesAreNeverLookedFor) {
  test_support::TestFolder dirs("terminfo-names");
  // Files that these names would reach if they were put together into paths.
  dirs.put("x/x/y/xyz", entry_with_colours(1));
  dirs.put("x/xyz", entry_with_colours(2));
  dirs.put(".././xyz", entry_with_colours(3));
  dirs.put("a/a:b", entry_with_colours(4));
  dirs.put("x/" + std::string(255, 'x'), entry_with_colours(5));
  Environment env;
  env.set("TERMINFO", dirs.root());
  env.set("HOME", dirs.root());
  for (std::string name : {"x/y/xyz", "x/../x/xyz", "../xyz", "a:b", "", ".", "..", "/xyz"}) {
    EXPECT_FALSE(read_terminal_type(name.c_str()).known) << name;
    EXPECT_EQ(compare(name.c_str()), "") << name;
  }
  EXPECT_FALSE(read_terminal_type(nullptr).known);
  EXPECT_EQ(read_terminal_type(std::string(255, 'x').c_str()).colours, 5);  // the longest file name
  EXPECT_FALSE(read_terminal_type(std::string(256, 'x').c_str()).known);
}

TEST(TerminfoEntry, BothFormatsAndTheExtendedStringsReadAsTheLibraryReadsThem) {
  std::vector<std::pair<std::string, Entry>> entries;
  for (bool wide : {false, true}) {
    std::string format = wide ? "32-bit numbers" : "16-bit numbers";
    Entry plain;
    plain.wide = wide;
    plain.string(10, "\033[%i%p1%d;%p2%dH").string(131, "\033[0%?%p1%t;7%;m$<2>").string(1, "\007");
    entries.push_back({format, plain});
    Entry extended = plain;
    extended.extended("XT", "").extended("Ss", "\033[%p1%d q").extended("Se", "\033[2 q").extended("Ms", "x");
    entries.push_back({format + ", extended strings", extended});
    Entry twice = plain;
    twice.extended("Ss", "\033[%p1%d q").extended("Ss", "second");
    entries.push_back({format + ", Ss twice", twice});
    // Flags as bytes of every kind: true, false, cancelled, odd values.
    for (int byte : {0, 1, 2, 0x7F, 0x80, 0xFE, 0xFF}) {
      Entry flags = plain;
      flags.flag(1, byte).flag(4, byte).flag(28, byte);
      entries.push_back({format + ", flags " + std::to_string(byte), flags});
      Entry generic = plain;
      generic.flag(6, byte);
      entries.push_back({format + ", generic " + std::to_string(byte), generic});
      Entry hard_copy = plain;
      hard_copy.flag(7, byte);
      entries.push_back({format + ", hard copy " + std::to_string(byte), hard_copy});
    }
    std::vector<int> values = {-1, -2, 0, 1, 8, 256, 32767};
    if (wide) values.insert(values.end(), {32768, 65535, 65536, 1 << 24, 2147483647, -3, -32768});
    else values.insert(values.end(), {-3, -32768});
    for (int n : values) {
      Entry numbers = plain;
      numbers.number(0, n).number(2, n).number(13, n).number(14, n);
      entries.push_back({format + ", numbers " + std::to_string(n), numbers});
    }
  }
  for (const auto& [what, entry] : entries) {
    SCOPED_TRACE(what);
    test_support::TestFolder dir("terminfo-format");
    dir.put("x/xyz", entry.bytes());
    Environment env;
    env.set("TERMINFO", dir.root());
    env.set("HOME", dir.root());
    EXPECT_EQ(compare("xyz"), "");
  }
}

std::optional<TerminfoEntry> parse(const std::string& bytes) {
  auto buffer = std::make_unique<char[]>(bytes.size() + 1);
  std::memcpy(buffer.get(), bytes.data(), bytes.size());
  return TerminfoEntry::parse(std::move(buffer), bytes.size());
}

void set16(std::string& s, std::size_t at, int v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

TEST(TerminfoEntry, ABrokenFileIsNoEntryOrLosesOnlyWhatIsBroken) {
  Entry good;
  good.flag(1, 1).number(13, 8).string(10, "cup").string(131, "sgr");
  good.extended("Ss", "ss").extended("Se", "se");
  const Entry::Parts p = good.parts();
  const std::string whole = good.bytes();
  const std::size_t names = p.header.size(), flags = names + p.names.size(), numbers = flags + p.flags.size(),
                    offsets = numbers + p.numbers.size(), table = offsets + p.offsets.size(),
                    extended = table + p.table.size();
  ASSERT_TRUE(parse(whole));
  EXPECT_STREQ(parse(whole)->extended_string("Ss"), "ss");

  // Cut short in each part of the standard section, or its header lying about a size: no entry.
  for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{11}, names + 1, flags + 1, numbers + 1,
                         offsets + 1, table + 1, table + p.table.size() - 1})
    EXPECT_FALSE(parse(whole.substr(0, at))) << "cut at " << at;
  for (int field : {1, 2, 3, 4, 5}) {
    for (int value : {0x7FFF, -1, 0x8000}) {
      std::string s = whole;
      set16(s, 2 * field, value);
      EXPECT_FALSE(parse(s)) << "header field " << field << " " << value;
    }
  }
  {
    std::string s = whole;
    set16(s, 0, 0433);
    EXPECT_FALSE(parse(s)) << "another magic number";
    EXPECT_FALSE(parse(whole + std::string(TerminfoEntry::kMaxSize, '\0'))) << "larger than an entry can be";
  }
  // A string past the table or without its end reads as absent; the rest stands.
  {
    std::string s = whole;
    set16(s, offsets + 2 * 10, static_cast<int>(p.table.size()) + 100);
    auto e = parse(s);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->string(10), nullptr);
    EXPECT_STREQ(e->string(131), "sgr");
    EXPECT_EQ(e->number(13), 8);
  }
  {
    Entry unterminated = good;
    unterminated.extended_strings.clear();
    std::string s = unterminated.bytes();
    s.back() = 'x';  // the last string, sgr, has no end in the table
    auto e = parse(s);
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->string(10), "cup");
    EXPECT_EQ(e->string(131), nullptr);
  }
  // An extended section that does not fit, or whose offsets are out of its table: no extended
  // strings, or no broken ones; the standard ones stand.
  for (std::size_t cut : {extended + 1, extended + 9, extended + 12, whole.size() - 1}) {
    auto e = parse(whole.substr(0, cut));
    ASSERT_TRUE(e) << "cut at " << cut;
    EXPECT_EQ(e->extended_string("Ss"), nullptr) << "cut at " << cut;
    EXPECT_STREQ(e->string(10), "cup");
  }
  for (int field : {0, 1, 2, 4}) {
    std::string s = whole;
    set16(s, extended + 2 * field, 0x7FFF);
    auto e = parse(s);
    ASSERT_TRUE(e) << "extended header field " << field;
    EXPECT_EQ(e->extended_string("Ss"), nullptr);
    EXPECT_STREQ(e->string(131), "sgr");
  }
  {
    std::string s = whole;
    const std::size_t value_offsets = extended + 10, name_offsets = value_offsets + 4;
    set16(s, value_offsets, 0x7000);  // Ss's value far past the table
    set16(s, name_offsets + 2, 0x7000);  // Se's name far past the table
    auto e = parse(s);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->extended_string("Ss"), nullptr);
    EXPECT_EQ(e->extended_string("Se"), nullptr);
  }
  // Every cut of the whole file, and every byte changed: never a read out of bounds (the
  // sanitizers and valgrind see to that), and what is read stays within the file.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    if (auto e = parse(whole.substr(0, cut))) {
      for (int i : {1, 10, 131}) (void)e->string(i);
      (void)e->extended_string("Ss"), (void)e->extended_string("Se");
    }
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    for (int byte : {0x00, 0x7F, 0x80, 0xFF}) {
      std::string s = whole;
      s[at] = static_cast<char>(byte);
      if (auto e = parse(s)) {
        for (int i = 0; i < 140; ++i) (void)e->flag(i), (void)e->number(i), (void)e->string(i);
        (void)e->extended_string("Ss"), (void)e->extended_string("Se");
      }
    }
  }
}

}  // namespace
}  // namespace pc::host
