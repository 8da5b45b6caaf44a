// A terminal type's compiled terminfo entry, found and read by ourselves: where the terminal
// library looks for it and in its order, both compiled formats (16-bit and 32-bit numbers),
// and the extended capabilities after the string table (Ss, Se and the like).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace pc::host {

class TerminfoEntry {
 public:
  // The largest file that can be an entry.
  static constexpr std::size_t kMaxSize = 32768;

  // The entry in `bytes` (kept by the entry); none when they are not one. A file that is too
  // short for the sections its header gives, or whose header is not an entry's, is none. A
  // string whose offset is outside the string table, or that has no end inside it, reads as
  // absent, and so does every extended capability when the extended section does not fit in
  // the file: the rest of the entry stands.
  static std::optional<TerminfoEntry> parse(std::unique_ptr<char[]> bytes, std::size_t size);

  // Standard capabilities by their place in terminfo's lists (as <term.h> numbers them).
  // A flag: set when its byte is 1; any other byte, as a missing flag, reads as not set.
  bool flag(int index) const;
  // A number; -1 when absent or cancelled.
  int number(int index) const;
  // A string; null when absent, cancelled or broken.
  const char* string(int index) const;
  // An extended string capability by its name; null when the entry has none of that name.
  const char* extended_string(std::string_view name) const;

 private:
  TerminfoEntry() = default;
  int number_at(std::size_t at) const;
  const char* table_string(std::size_t table, std::size_t table_size, int offset) const;
  int offset_at(std::size_t at) const;

  std::unique_ptr<char[]> bytes_;
  int number_size_ = 2;  // 2 or 4 bytes
  std::size_t flags_ = 0, numbers_ = 0, strings_ = 0, table_ = 0;
  int flag_count_ = 0, number_count_ = 0, string_count_ = 0, table_size_ = 0;
  // The extended section; no strings when it is missing or broken.
  int extended_flag_count_ = 0, extended_number_count_ = 0, extended_string_count_ = 0;
  std::size_t extended_strings_ = 0, extended_names_ = 0, extended_table_ = 0;
  int extended_table_size_ = 0;
  int extended_names_base_ = 0;  // where the names begin in the extended table
};

// The entry of the terminal type `name`, looked for as the terminal library looks: in $TERMINFO,
// $HOME/.terminfo, each folder of $TERMINFO_DIRS (an empty one stands for /usr/share/terminfo),
// /etc/terminfo, /lib/terminfo and /usr/share/terminfo, as the file <first letter>/<name>; the
// first that is an entry is taken. The variables are not used in a program that runs with
// rights of another user. A name that is empty, too long for a file, has a '/' or a ':' (the
// separator of $TERMINFO_DIRS) is never looked for.
std::optional<TerminfoEntry> find_terminfo_entry(const char* name);

}  // namespace pc::host
