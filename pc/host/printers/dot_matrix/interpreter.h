// The virtual dot-matrix printer: an Epson-compatible 9-pin printer of the PC's time that takes
// the byte stream a program sends and lays it out as pages of glyph runs, breaking pages at form
// feeds and at the form length as the printer would on its paper.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/printers/dot_matrix/page.h"

namespace dot_matrix {

class Interpreter {
 public:
  // Receives each page as soon as it is complete.
  using PageSink = std::function<void(const Page&)>;
  // The paper's form in 1/216 inch: its length after power-on and ESC @, and the longest one
  // ESC C may set (what the sheet holds).
  struct Form {
    int default_length;
    int max_length;
  };

  Interpreter(Form form, PageSink sink);

  void feed(uint8_t byte);
  void feed(std::string_view bytes);
  // The end of the stream: the page in progress goes out when anything was printed on it.
  void finish();

  int pages_out() const { return pages_out_; }
  // Where the next character will be printed: its page (from 1), the left edge of its cell and
  // the top of its line.
  struct Position {
    int page, x, y;
    friend bool operator==(const Position&, const Position&) = default;
  };
  Position position() const { return {page_.number, x_, y_}; }
  // The style the next character gets.
  Style style() const;
  int line_spacing() const { return line_spacing_; }
  int form_length() const { return form_length_; }

 private:
  void reset();
  void control(uint8_t c);
  void escape(uint8_t command, std::string_view params);
  void print(uint8_t ch);
  void line_feed(int distance);
  void form_feed();
  void emit_page();
  int pitch() const;  // one character without double width

  Form form_;
  PageSink sink_;
  Page page_;
  int pages_out_ = 0;

  // Position on the form.
  int x_ = 0;
  int y_ = 0;

  // Print modes.
  bool elite_ = false;
  bool condensed_ = false;
  bool double_width_ = false;           // ESC W: until cancelled
  bool double_width_one_line_ = false;  // SO: until the line ends
  bool emphasized_ = false;
  bool double_strike_ = false;
  bool underline_ = false;
  Script script_ = Script::none;
  int line_spacing_ = 0;  // 1/216 inch
  int form_length_ = 0;   // 1/216 inch
  std::vector<int> tab_stops_;  // left edges, ascending

  // An escape sequence being read: ESC, then its command byte, then its parameters.
  enum class Reading : uint8_t { text, command, params } reading_ = Reading::text;
  uint8_t command_ = 0;
  std::string params_;
};

}  // namespace dot_matrix
