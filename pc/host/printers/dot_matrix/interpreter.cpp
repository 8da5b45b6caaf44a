// Control codes and escape sequences of the virtual printer. Distances are the printer's: 1/120
// inch across, 1/216 inch down. The line is 8 inches; a character that would pass its end goes
// to the start of the next line, as the printer's full line buffer did.
#include "pc/host/printers/dot_matrix/interpreter.h"

#include <algorithm>

#include "pc/host/printers/dot_matrix/escape_sequences.h"

namespace dot_matrix {

namespace {

// Control codes.
constexpr uint8_t kBs = 0x08, kHt = 0x09, kLf = 0x0A, kVt = 0x0B, kFf = 0x0C, kCr = 0x0D, kSo = 0x0E, kSi = 0x0F,
                  kDc2 = 0x12, kDc4 = 0x14, kEsc = 0x1B, kDel = 0x7F;

// Character widths (1/120 inch).
constexpr int kPica = 12, kElite = 10, kCondensed = 7;
// Line spacings (1/216 inch).
constexpr int kSixth = 36, kEighth = 27, kSevenSeventySeconds = 21;
constexpr int kDefaultTabEvery = 8 * kPica;
constexpr int kMaxInchesOfForm = 22;
constexpr int kMaxSeventySeconds = 85;

// ESC W, ESC -, ESC S take 0/1 or '0'/'1': the low bit counts.
bool on(std::string_view params) { return params[0] & 1; }
uint8_t byte_at(std::string_view params, std::size_t i) { return static_cast<uint8_t>(params[i]); }

}  // namespace

Interpreter::Interpreter(Form form, PageSink sink) : form_(form), sink_(std::move(sink)) {
  page_.number = 1;
  reset();
}

void Interpreter::reset() {
  elite_ = condensed_ = double_width_ = double_width_one_line_ = false;
  emphasized_ = double_strike_ = underline_ = false;
  script_ = Script::none;
  line_spacing_ = kSixth;
  form_length_ = form_.default_length;
  tab_stops_.clear();
  for (int at = kDefaultTabEvery; at < kLineWidth; at += kDefaultTabEvery) tab_stops_.push_back(at);
}

int Interpreter::pitch() const { return elite_ ? kElite : condensed_ ? kCondensed : kPica; }

Style Interpreter::style() const {
  Style s;
  s.advance = pitch() * (double_width_ || double_width_one_line_ ? 2 : 1);
  s.emphasized = emphasized_;
  s.double_strike = double_strike_;
  s.underline = underline_;
  s.script = script_;
  return s;
}

void Interpreter::feed(std::string_view bytes) {
  for (char c : bytes) feed(static_cast<uint8_t>(c));
}

void Interpreter::feed(uint8_t b) {
  switch (reading_) {
    case Reading::text:
      if (b == kEsc) reading_ = Reading::command;
      else if (b < 0x20) control(b);
      else if (b != kDel) print(b);
      return;
    case Reading::command:
      command_ = b;
      params_.clear();
      reading_ = Reading::params;
      break;
    case Reading::params: params_ += static_cast<char>(b); break;
  }
  if (escape_complete(command_, params_)) {
    reading_ = Reading::text;
    escape(command_, params_);
  }
}

void Interpreter::control(uint8_t c) {
  switch (c) {
    case kCr: x_ = 0; break;
    case kLf:
    case kVt: line_feed(line_spacing_); break;  // no vertical tabs are set: VT is a line feed
    case kFf: form_feed(); break;
    case kBs: {
      int back = style().advance;
      if (x_ >= back) x_ -= back;
      break;
    }
    case kHt: {
      auto next = std::upper_bound(tab_stops_.begin(), tab_stops_.end(), x_);
      if (next != tab_stops_.end() && *next < kLineWidth) x_ = *next;
      break;
    }
    case kSo: double_width_one_line_ = true; break;
    case kDc4: double_width_one_line_ = false; break;
    case kSi: condensed_ = true; break;
    case kDc2: condensed_ = false; break;
    default: break;  // NUL, BEL, DC1, DC3, CAN and the rest change nothing on paper
  }
}

void Interpreter::escape(uint8_t command, std::string_view p) {
  switch (command) {
    case kSo: double_width_one_line_ = true; break;
    case kSi: condensed_ = true; break;
    case 'M': elite_ = true; break;
    case 'P': elite_ = false; break;
    case 'W':
      double_width_ = on(p);
      if (!double_width_) double_width_one_line_ = false;
      break;
    case 'E': emphasized_ = true; break;
    case 'F': emphasized_ = false; break;
    case 'G': double_strike_ = true; break;
    case 'H': double_strike_ = false; break;
    case '-': underline_ = on(p); break;
    case 'S': script_ = on(p) ? Script::sub : Script::super; break;
    case 'T': script_ = Script::none; break;
    case '0': line_spacing_ = kEighth; break;
    case '1': line_spacing_ = kSevenSeventySeconds; break;
    case '2': line_spacing_ = kSixth; break;
    case '3': line_spacing_ = byte_at(p, 0); break;
    case 'A':
      if (byte_at(p, 0) <= kMaxSeventySeconds) line_spacing_ = 3 * byte_at(p, 0);
      break;
    case 'C': {
      int length = p[0] ? byte_at(p, 0) * line_spacing_
                        : std::min<int>(byte_at(p, 1), kMaxInchesOfForm) * kUnitsPerInchDown;
      if (length > 0) form_length_ = std::min(length, form_.max_length);
      break;
    }
    case 'D': {
      // Stops in characters of the current pitch, ascending; a value not above the last ends them.
      tab_stops_.clear();
      for (char v : p) {
        int at = static_cast<uint8_t>(v) * pitch();
        if (v == 0 || (!tab_stops_.empty() && at <= tab_stops_.back())) break;
        tab_stops_.push_back(at);
      }
      break;
    }
    case '@':
      reset();
      x_ = 0;
      break;
    default: break;  // taken whole and left out
  }
}

void Interpreter::print(uint8_t ch) {
  Style s = style();
  if (x_ + s.advance > kLineWidth) line_feed(line_spacing_);
  s = style();  // a line feed ends one-line double width
  if (!page_.runs.empty()) {
    GlyphRun& last = page_.runs.back();
    if (last.y == y_ && last.end_x() == x_ && last.style == s) {
      last.text += static_cast<char>(ch);
      x_ += s.advance;
      return;
    }
  }
  page_.runs.push_back(GlyphRun{x_, y_, s, std::string(1, static_cast<char>(ch))});
  x_ += s.advance;
}

void Interpreter::line_feed(int distance) {
  x_ = 0;
  double_width_one_line_ = false;
  y_ += distance;
  while (y_ >= form_length_) {
    y_ -= form_length_;
    emit_page();
  }
}

void Interpreter::form_feed() {
  x_ = 0;
  double_width_one_line_ = false;
  y_ = 0;
  emit_page();
}

void Interpreter::emit_page() {
  sink_(page_);
  ++pages_out_;
  page_.runs.clear();
  ++page_.number;
}

void Interpreter::finish() {
  if (!page_.runs.empty()) emit_page();
}

}  // namespace dot_matrix
