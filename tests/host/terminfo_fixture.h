// Compiled terminfo entries made by hand for tests: any flags, numbers and strings by their
// place in terminfo's lists, extended strings by name, in either format (16-bit or 32-bit
// numbers), written byte by byte as the terminfo compiler lays them out, so that a test can
// also break them where it likes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace terminfo_fixture {

struct Entry {
  bool wide = false;  // 32-bit numbers
  std::string names = "xyz|an entry made by a test";
  std::vector<int> flags;                          // bytes
  std::vector<int> numbers;                        // -1 for absent
  std::vector<std::optional<std::string>> strings;  // none for absent
  std::vector<std::pair<std::string, std::string>> extended_strings;

  Entry& flag(int index, int value) {
    if (static_cast<int>(flags.size()) <= index) flags.resize(index + 1, 0);
    flags[index] = value;
    return *this;
  }
  Entry& number(int index, int value) {
    if (static_cast<int>(numbers.size()) <= index) numbers.resize(index + 1, -1);
    numbers[index] = value;
    return *this;
  }
  Entry& string(int index, std::string value) {
    if (static_cast<int>(strings.size()) <= index) strings.resize(index + 1);
    strings[index] = std::move(value);
    return *this;
  }
  Entry& extended(std::string name, std::string value) {
    extended_strings.emplace_back(std::move(name), std::move(value));
    return *this;
  }

  // The parts of the file, in order; bytes() is their concatenation.
  struct Parts {
    std::string header, names, flags, numbers, offsets, table, extended;
  };
  Parts parts() const {
    Parts p;
    std::string table;
    std::string offsets;
    for (const auto& s : strings) {
      if (!s) {
        put16(offsets, -1);
        continue;
      }
      put16(offsets, static_cast<int>(table.size()));
      table += *s;
      table += '\0';
    }
    p.names = names + '\0';
    for (int f : flags) p.flags += static_cast<char>(f);
    if ((p.names.size() + p.flags.size()) % 2) p.flags += '\0';
    for (int n : numbers) wide ? put32(p.numbers, n) : put16(p.numbers, n);
    p.offsets = offsets;
    p.table = table;
    put16(p.header, wide ? 01036 : 0432);
    put16(p.header, static_cast<int>(p.names.size()));
    put16(p.header, static_cast<int>(flags.size()));
    put16(p.header, static_cast<int>(numbers.size()));
    put16(p.header, static_cast<int>(strings.size()));
    put16(p.header, static_cast<int>(table.size()));
    if (!extended_strings.empty()) {
      if (table.size() % 2) p.table += '\0';
      std::string values, names_table, value_offsets, name_offsets;
      for (const auto& [name, value] : extended_strings) {
        put16(value_offsets, static_cast<int>(values.size()));
        values += value + '\0';
      }
      for (const auto& [name, value] : extended_strings) {
        put16(name_offsets, static_cast<int>(names_table.size()));
        names_table += name + '\0';
      }
      int count = static_cast<int>(extended_strings.size());
      put16(p.extended, 0);  // flags
      put16(p.extended, 0);  // numbers
      put16(p.extended, count);
      put16(p.extended, 2 * count);
      put16(p.extended, static_cast<int>(values.size() + names_table.size()));
      p.extended += value_offsets + name_offsets + values + names_table;
    }
    return p;
  }
  std::string bytes() const {
    Parts p = parts();
    return p.header + p.names + p.flags + p.numbers + p.offsets + p.table + p.extended;
  }

  static void put16(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  }
  static void put32(std::string& out, int v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  }
};

}  // namespace terminfo_fixture
