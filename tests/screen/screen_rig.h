// A headless PC with the screen library on it, and small builders for the tests: forms with their
// own field buffers, and a spy on the video BIOS. Rows and columns count from 1, as the library
// counts (the headless PC counts from 0).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "pc/calls/bios_calls.h"
#include "pc/headless/headless_pc.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/machine.h"
#include "screen/form.h"
#include "screen/screen.h"

namespace screen::testing {

using pc::headless::HeadlessPc;

// Accepts every key unchanged, as type 7 does.
inline int accept_all(int16_t*, uint8_t, const char**) { return 1; }

struct Rig {
  explicit Rig(const pc::MachineConfig& config = {}) : pc(config), s(pc.machine(), accept_all) {}

  pc::Machine& m() { return pc.machine(); }
  std::string text(int row, int column, int count) const { return pc.text(row - 1, column - 1, count); }
  uint8_t ch(int row, int column) const { return pc.char_at(row - 1, column - 1); }
  uint8_t attr(int row, int column) const { return pc.attr_at(row - 1, column - 1); }
  // The cursor from 1.
  std::pair<int, int> cursor() const {
    auto c = pc.cursor();
    return {c.row + 1, c.column + 1};
  }

  HeadlessPc pc;
  Screen s;
};

// Cells as written in the tests: an underscore stands for a blank.
inline std::string cells(std::string shown) {
  for (char& c : shown)
    if (c == '_') c = ' ';
  return shown;
}
inline std::string shown(std::string cells) {
  for (char& c : cells)
    if (c == ' ') c = '_';
  return cells;
}

constexpr uint16_t linear(int row, int column) { return static_cast<uint16_t>((row - 1) * 80 + column); }

// A form whose input fields own their buffers (the same buffer is text and result, as the
// programs do it).
class Form {
 public:
  // Returns the item's number.
  int item(uint8_t kind, uint16_t position, uint16_t length, const char* text = nullptr, uint8_t attribute = 0x07) {
    items_.push_back({nullptr, kind, position, attribute, length, text, nullptr});
    link();
    return static_cast<int>(items_.size() - 1);
  }
  // An input field showing `value` (underscores for blanks), `length` cells; a guard byte after
  // the result shows whether edit_form wrote past length + 1.
  int field(uint8_t kind, int row, int column, uint16_t length, const std::string& value = "") {
    std::vector<char>& buffer = buffers_.emplace_back(length + 2, '#');
    std::string v = cells(value);
    v.resize(length, ' ');
    std::copy(v.begin(), v.end(), buffer.begin());
    buffer[length] = 0;
    int n = item(kind, linear(row, column), length, buffer.data());
    items_[static_cast<std::size_t>(n)].result = buffer.data();
    return n;
  }
  FormItem& operator[](int n) { return items_[static_cast<std::size_t>(n)]; }
  // What edit_form left in the item's result: its characters up to the zero byte.
  std::string result(int n) { return items_[static_cast<std::size_t>(n)].result; }
  // The byte after the result's zero.
  char guard(int n) {
    const FormItem& i = items_[static_cast<std::size_t>(n)];
    return i.result[i.length + 1];
  }
  const FormItem* first() const { return items_.empty() ? nullptr : &items_.front(); }

 private:
  void link() {
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) items_[i].next = &items_[i + 1];
  }
  std::deque<FormItem> items_;
  std::deque<std::vector<char>> buffers_;
};

// Watches the video BIOS: every call of functions FEh and FFh, and (when `swallow_updates`) keeps
// FFh from reaching the BIOS.
class VideoSpy {
 public:
  struct Update {
    pc::FarPtr first;
    uint16_t cells;
    friend bool operator==(const Update&, const Update&) = default;
  };

  explicit VideoSpy(pc::Machine& m, bool swallow_updates = false) : m_(m), previous_(m.vector(0x10)) {
    pc::FarPtr at = m.near_alloc(8);
    m.install_entry(at, [this, swallow_updates](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
      if (r.ah() == 0xFF) {
        updates.push_back({r.es_di(), r.cx});
        if (swallow_updates) return;
      }
      if (r.ah() == 0xFE) ++shadow_queries;
      mm.call_far(previous_, r);
    });
    m.set_vector(0x10, at);
  }
  ~VideoSpy() { m_.set_vector(0x10, previous_); }

  std::vector<Update> updates;
  int shadow_queries = 0;

 private:
  pc::Machine& m_;
  pc::FarPtr previous_;
};

// Row 25 as the user saw it each time the program took a key from the BIOS (messages are taken
// away at the next key, so this is where a test sees them).
class RowAtKeys {
 public:
  explicit RowAtKeys(HeadlessPc& pc) : pc_(pc), previous_(pc.machine().vector(0x16)) {
    pc::Machine& m = pc.machine();
    pc::FarPtr at = m.near_alloc(8);
    m.install_entry(at, [this](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
      if (r.ah() == 0x00) rows.push_back(pc_.row_text(24));
      mm.call_far(previous_, r);
    });
    m.set_vector(0x16, at);
  }
  ~RowAtKeys() { pc_.machine().set_vector(0x16, previous_); }

  // Row 25's message columns (1-65) at the last key, trailing blanks cut.
  std::string last_message() const {
    if (rows.empty()) return "";
    std::string m = rows.back().substr(0, 65);
    m.erase(m.find_last_not_of(' ') + 1);
    return m;
  }

  std::vector<std::string> rows;

 private:
  HeadlessPc& pc_;
  pc::FarPtr previous_;
};

}  // namespace screen::testing
