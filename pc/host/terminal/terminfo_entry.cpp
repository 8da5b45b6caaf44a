// Finding and reading compiled terminfo entries. Every offset and count in a file is checked
// against the bytes read before it is used; a file is read with one read into a buffer one
// byte larger than an entry can be, so that a larger file is known and refused.
#include "pc/host/terminal/terminfo_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace pc::host {

namespace {

constexpr int kLegacyMagic = 0432;    // numbers of 16 bits
constexpr int kWideMagic = 01036;     // numbers of 32 bits
constexpr std::size_t kNameMax = 255;  // the longest file name

// Little-endian whatever the host. The bytes are made unsigned before joining, then the sign comes
// from all 16 bits: FF FF gives -1, FE FF gives -2.
int short_at(const char* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8));
}

// A count or size from a header: never negative.
bool read_counts(const char* p, int* counts, int n) {
  // The caller must have checked that 2 * n bytes are there. After a failure `counts` is only
  // partly filled.
  for (int i = 0; i < n; ++i) {
    counts[i] = short_at(p + 2 * i);
    if (counts[i] < 0) return false;
  }
  return true;
}

// Numbers start at an even offset, with a byte of padding where needed: 37 becomes 38, 38 stays.
std::size_t even(std::size_t at) { return at + (at & 1); }

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::parse(std::unique_ptr<char[]> bytes, std::size_t size) {
  // The fixed header takes 12 bytes: the magic number and five counts of two bytes each.
  if (!bytes || size < 12 || size > kMaxSize) return std::nullopt;
  TerminfoEntry e;
  e.bytes_ = std::move(bytes);
  const char* b = e.bytes_.get();
  int magic = short_at(b);
  if (magic != kLegacyMagic && magic != kWideMagic) return std::nullopt;
  int h[5];  // names size, flags, numbers, strings, string table size
  if (!read_counts(b + 2, h, 5)) return std::nullopt;
  e.number_size_ = magic == kWideMagic ? 4 : 2;
  e.flag_count_ = h[1];
  e.number_count_ = h[2];
  e.string_count_ = h[3];
  e.table_size_ = h[4];
  // The sections follow one another: names, flags, numbers, string offsets, string table. With 20
  // bytes of names, 5 flags, 10 numbers of 16 bits and 4 strings, they give flags at 32, numbers
  // at 38, offsets at 58 and the table at 66.
  e.flags_ = 12 + static_cast<std::size_t>(h[0]);
  e.numbers_ = even(e.flags_ + e.flag_count_);
  e.strings_ = e.numbers_ + static_cast<std::size_t>(e.number_count_) * e.number_size_;
  e.table_ = e.strings_ + 2 * static_cast<std::size_t>(e.string_count_);
  std::size_t end = e.table_ + e.table_size_;
  // Offsets only grow from section to section, so this one check covers them all. Counts are at
  // most 32767, too small for the sums to overflow.
  if (end > size) return std::nullopt;

  // The extended section, when all of it is there.
  std::size_t x = even(end);
  int xh[5];  // flags, numbers, strings, items in its table, its table's size
  // A short or malformed extended section does not refuse the entry: its standard capabilities are
  // still returned.
  if (x + 10 <= size && read_counts(b + x, xh, 5)) {
    std::size_t numbers = even(x + 10 + xh[0]);
    std::size_t strings = numbers + static_cast<std::size_t>(xh[1]) * e.number_size_;
    std::size_t names = strings + 2 * static_cast<std::size_t>(xh[2]);
    // The name offsets cover flags, numbers and strings, in that order, one for each value.
    std::size_t table = names + 2 * (static_cast<std::size_t>(xh[0]) + xh[1] + xh[2]);
    if (table + xh[4] <= size) {
      e.extended_flag_count_ = xh[0];
      e.extended_number_count_ = xh[1];
      e.extended_string_count_ = xh[2];
      e.extended_strings_ = strings;
      e.extended_names_ = names;
      e.extended_table_ = table;
      e.extended_table_size_ = xh[4];
      // The names follow the values, each value once with its end.
      int base = 0;
      // Name offsets count from the end of the string values, a place the file does not give, so
      // it is added up here. Values "ab" and "c" with an absent one between them put the names at
      // 3 + 2 = 5.
      for (int i = 0; i < e.extended_string_count_; ++i) {
        const char* s = e.table_string(table, xh[4], e.offset_at(strings + 2 * i));
        if (s) base += static_cast<int>(std::strlen(s)) + 1;
      }
      e.extended_names_base_ = base;
    }
  }
  return e;
}

// Does no bounds check: `at` must lie in a section that `parse` has accepted.
int TerminfoEntry::offset_at(std::size_t at) const { return short_at(bytes_.get() + at); }

int TerminfoEntry::number_at(std::size_t at) const {
  const char* p = bytes_.get() + at;
  if (number_size_ == 2) {
    int n = short_at(p);
    // Negative 16-bit values, absent or cancelled, all come back as -1.
    return n < 0 ? -1 : n;
  }
  // The top byte is widened before its shift, since an int has no room for its high bit.
  uint32_t u = static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8 | static_cast<uint8_t>(p[2]) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
  int n = static_cast<int32_t>(u);
  // In the wide form only -1 and -2 mean no value; other negative numbers pass through.
  return n == -1 || n == -2 ? -1 : n;
}

const char* TerminfoEntry::table_string(std::size_t table, std::size_t table_size, int offset) const {
  // A negative offset marks an absent or cancelled string. Null serves for that and for an offset
  // outside the table.
  if (offset < 0 || static_cast<std::size_t>(offset) >= table_size) return nullptr;
  const char* s = bytes_.get() + table + offset;
  // The end must lie inside the table, so callers can use `strlen` on the result. It points into
  // `bytes_` and lasts no longer than the entry's buffer.
  return std::memchr(s, '\0', table_size - offset) ? s : nullptr;
}

// A cancelled flag is stored as another nonzero value, so only 1 counts as set.
bool TerminfoEntry::flag(int index) const { return index >= 0 && index < flag_count_ && bytes_[flags_ + index] == 1; }

int TerminfoEntry::number(int index) const {
  // An entry may stop before the later capabilities of the list; those read as absent.
  if (index < 0 || index >= number_count_) return -1;
  return number_at(numbers_ + static_cast<std::size_t>(index) * number_size_);
}

const char* TerminfoEntry::string(int index) const {
  if (index < 0 || index >= string_count_) return nullptr;
  return table_string(table_, table_size_, offset_at(strings_ + 2 * static_cast<std::size_t>(index)));
}

const char* TerminfoEntry::extended_string(std::string_view name) const {
  // No room is left for names. Leaving here also keeps the subtraction below from wrapping round.
  if (extended_names_base_ >= extended_table_size_) return nullptr;
  std::size_t names_table = extended_table_ + extended_names_base_;
  std::size_t names_size = extended_table_size_ - extended_names_base_;
  // Skips the names of flags and numbers: after 2 flags and 1 number, the first string's name is
  // at place 3.
  int first = extended_flag_count_ + extended_number_count_;
  for (int i = 0; i < extended_string_count_; ++i) {
    const char* n = table_string(names_table, names_size,
                                 offset_at(extended_names_ + 2 * (first + static_cast<std::size_t>(i))));
    if (n && name == n)
      return table_string(extended_table_, extended_table_size_,
                          offset_at(extended_strings_ + 2 * static_cast<std::size_t>(i)));
  }
  return nullptr;
}

namespace {

// The entry in `folder`, if its file is one.
std::optional<TerminfoEntry> read_from(std::string_view folder, const char* name, std::size_t name_length) {
  char path[PATH_MAX];
  // The 4 are two slashes, the first-letter folder and the final null: /lib/terminfo (13) and
  // xterm (5) make /lib/terminfo/x/xterm, 21 characters and the null, 22 in all.
  if (folder.size() + name_length + 4 > sizeof path) return std::nullopt;
  char* p = path;
  std::memcpy(p, folder.data(), folder.size());
  p += folder.size();
  *p++ = '/';
  *p++ = name[0];
  *p++ = '/';
  std::memcpy(p, name, name_length + 1);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Left unfilled, because `parse` is told how many bytes were read and looks no further.
  auto bytes = std::make_unique_for_overwrite<char[]>(TerminfoEntry::kMaxSize + 1);
  ssize_t n = read(fd, bytes.get(), TerminfoEntry::kMaxSize + 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  return TerminfoEntry::parse(std::move(bytes), static_cast<std::size_t>(n));
}

}  // namespace

std::optional<TerminfoEntry> find_terminfo_entry(const char* name) {
  if (!name) return std::nullopt;
  std::size_t length = std::strlen(name);
  // The name becomes a file name, so a slash would lead to another folder. It must not be empty
  // either, as `read_from` uses its first letter.
  if (length == 0 || length > kNameMax || std::strpbrk(name, "/:")) return std::nullopt;
  std::optional<TerminfoEntry> e;
  // The first folder with an entry that parses wins; a missing or malformed file just moves the
  // search on. `secure_getenv` gives null when the process runs with raised privileges, which
  // leaves only the fixed folders at the end.
  if (const char* own = secure_getenv("TERMINFO"); own && *own && (e = read_from(own, name, length))) return e;
  if (const char* home = secure_getenv("HOME"); home && *home) {
    std::string_view h(home);
    char folder[PATH_MAX];
    if (h.size() + 10 < sizeof folder) {
      std::memcpy(folder, h.data(), h.size());
      // "/.terminfo" is 10 characters; the eleventh byte copied is the null that ends `folder`.
      std::memcpy(folder + h.size(), "/.terminfo", 11);
      if ((e = read_from(folder, name, length))) return e;
    }
  }
  if (const char* dirs = secure_getenv("TERMINFO_DIRS"); dirs && *dirs) {
    std::string_view rest(dirs);
    while (true) {
      std::size_t colon = rest.find(':');
      std::string_view folder = rest.substr(0, colon);
      // An empty item stands for the system folder: "a::b" searches a, /usr/share/terminfo, then
      // b. A colon at the end gives one more empty item.
      if ((e = read_from(folder.empty() ? std::string_view("/usr/share/terminfo") : folder, name, length))) return e;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // Searched last, even when the variables above named other folders.
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    if ((e = read_from(folder, name, length))) return e;
  return std::nullopt;
}

}  // namespace pc::host
