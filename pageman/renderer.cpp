// The window renderer of the menu, the text display and the help panels.
#include "pageman/renderer.h"

#include <algorithm>
#include <cstring>

#include "pageman/document.h"
#include "pageman/screen.h"
#include "pageman/text_window.h"
#include "pageman/texts.h"

namespace pageman {

namespace {

constexpr uint8_t kCr = 0x0D, kLf = 0x0A, kFormFeed = 0x0C, kHeadingMark = '~', kBar = 0x16;
constexpr int kMenuRows = 20;
constexpr int kWindowRows = 23;
constexpr int kLastWindowRow = 22;

enum class Kind { menu, text, help };

class Drawer {
 public:
  explicit Drawer(Viewer& v)
      : v_(v),
        kind_(v.window.help_shown                        ? Kind::help
              : v.screen.window_mode == WindowMode::menu ? Kind::menu
                                                         : Kind::text),
        chunk_start_(v.text.chunk_start),
        end_(kind_ == Kind::menu   ? v.doc.contents_end
             : kind_ == Kind::help ? static_cast<uint16_t>(std::strlen(v.window.help_panel))
                                   : 0),
        g_(geometry(v)),
        normal_(normal_attribute(v)),
        selected_(selected_attribute(v)),
        rows_(kind_ == Kind::menu ? kMenuRows : kWindowRows),
        first_(text_column(v, kind_)),
        column_(first_) {}

  uint32_t draw(uint16_t start) {
    uint32_t offset = start;
    if (kind_ == Kind::text) line_start_ = line_start_before(start);  // only a text's headings ask it
    while (has(offset) && at(offset) <= kLf) pass(offset);
    bool full = draw_rows(offset);
    if (full) {
      v_.window.end_flag = EndFlag::filled;
    } else if (kind_ == Kind::text) {
      blank_rest_of_window();
      if (v_.window.end_flag != EndFlag::reached_end) show(texts::kEndOfText, g_.end_notice);
      v_.window.end_flag = EndFlag::reached_end;
    } else {
      v_.window.end_flag = EndFlag::reached_end;
    }
    draw_bottom_lines();
    return offset;
  }

 private:
  static int text_column(const Viewer& v, Kind kind) {
    int column = v.window.first_column > 1 ? v.window.first_column - 1 : 1;
    return kind == Kind::menu ? column + 1 : column;
  }

  // Whether byte `i` belongs to the data. The text goes on into the following chunks up to the
  // end of the volume.
  bool has(uint32_t i) {
    if (kind_ != Kind::text) return i < end_;
    const TextWindow& t = v_.text;
    while (chunk_start_ + i - t.chunk_start >= loaded_end(v_) && !t.at_volume_end) load_next_chunk(v_);
    return chunk_start_ + i - t.chunk_start < loaded_end(v_);
  }

  // Byte `i` of the data, which `has` has seen.
  uint8_t at(uint32_t i) const {
    switch (kind_) {
      case Kind::menu: return contents_byte(v_, static_cast<uint16_t>(i));
      case Kind::help: return static_cast<uint8_t>(v_.window.help_panel[i]);
      case Kind::text: break;
    }
    return chunk_byte(v_, static_cast<uint16_t>(chunk_start_ + i - v_.text.chunk_start));
  }

  // Moves past byte `i`, keeping note of where the current line began.
  void pass(uint32_t& i) {
    if (at(i) == kLf) line_start_ = i + 1;
    ++i;
  }

  // The line of the drawing's first byte begins after the LF before it, or at the buffer's start.
  uint32_t line_start_before(uint16_t i) const {
    while (i > 0 && at(i - 1u) != kLf) --i;
    return i;
  }

  // Draws rows until they are complete (true) or the data ends (false); `offset` moves along.
  bool draw_rows(uint32_t& offset) {
    const MenuState& menu = v_.menu;
    uint8_t attribute = normal_;
    while (has(offset)) {
      uint8_t b = at(offset);
      if (kind_ == Kind::menu) {
        attribute = offset >= menu.entry_start && offset < menu.entry_end ? selected_ : normal_;
        if (offset == menu.entry_start) draw_marker();
      }
      if (b == kFormFeed) {
        for (; column_ <= g_.bar_column; ++column_) cell(kBar, attribute);
        pass(offset);
      } else if (b == kCr) {
        for (; column_ <= g_.last_column; ++column_) cell(' ', attribute);
        pass(offset);
        if (has(offset)) pass(offset);  // the LF of the line break
        column_ = first_;
        if (++row_ == rows_) return true;
      } else if (b == kHeadingMark) {
        if (kind_ == Kind::text) repaint_heading(offset);
        pass(offset);
      } else if (kind_ == Kind::menu && b == '.' && has(offset + 1) && at(offset + 1) == '.') {
        // The dot leader and the page number after it show as one blank.
        while (has(offset) && at(offset) != kCr) pass(offset);
        cell(' ', attribute);
        ++column_;
      } else {
        cell(b, attribute);
        ++column_;
        pass(offset);
      }
    }
    return false;
  }

  // A cell of the current row; nothing is written beyond the window's last column.
  void cell(uint8_t ch, uint8_t attribute) {
    if (column_ <= g_.last_column) put_cell(v_, row_, column_, ch, attribute);
  }

  void draw_marker() {
    uint16_t old = v_.window.marker_cell;
    put_cell(v_, old / g_.columns, old % g_.columns, ' ', normal_);
    v_.window.marker_cell = static_cast<uint16_t>(row_ * g_.columns + g_.menu_marker_column);
    put_cell(v_, row_, g_.menu_marker_column, '>', selected_);
  }

  // The cells already drawn for the heading line take the selected-topic colour: one for each
  // byte of the line before the '~', but never left of the text column.
  void repaint_heading(uint32_t tilde) {
    int64_t bytes = tilde - line_start_;
    int from = static_cast<int>(std::max<int64_t>(first_, column_ - bytes));
    int to = std::min(column_ - 1, g_.last_column);
    for (int c = from; c <= to; ++c) put_cell(v_, row_, c, read_cell_char(v_, row_, c), selected_);
  }

  void blank_rest_of_window() {
    for (int r = row_; r <= kLastWindowRow; ++r)
      for (int c = r == row_ ? column_ : 0; c < g_.columns; ++c) put_cell(v_, r, c, ' ', normal_);
  }

  void show(const char* text, Position at) { show_at(v_, text, at, at); }

  void draw_bottom_lines() {
    show(v_.window.key_line, kind_ == Kind::text ? g_.text_key_line : g_.window_key_line);
    if (kind_ == Kind::menu) {
      show_at(v_, texts::kMenuInstruction, {22, 20}, {22, 1});
      if (v_.print.range_first.is_set()) show_at(v_, texts::kChooseLast, {23, 20}, {23, 1});
      else if (v_.print.range_last.is_set()) show_at(v_, texts::kChooseFirst, {23, 20}, {23, 1});
    } else if (v_.window.end_flag != EndFlag::reached_end) {
      show(texts::kEraser, g_.eraser);
    }
  }

  Viewer& v_;
  Kind kind_;
  uint32_t chunk_start_;  // text: where the chunk began when the drawing did; offsets count from it
  uint16_t end_;          // menu and help: the end of the data
  uint32_t line_start_ = 0;
  Geometry g_;
  uint8_t normal_, selected_;
  int rows_;
  int first_;
  int row_ = 0;
  int column_;
};

}  // namespace

uint32_t draw_window(Viewer& v, uint16_t offset) { return Drawer(v).draw(offset); }

}  // namespace pageman
