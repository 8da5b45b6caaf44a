// The viewer's screen layer.
#include "pageman/screen.h"

#include "pageman/window_layout.h"
#include "pc/machine/address_map.h"
#include "pc/calls/bios_calls.h"

namespace pageman {

namespace {

constexpr int kRows = 25;
constexpr int kWindowRows = 23;   // rows 0-22 belong to the window
constexpr int kMenuGreyRow = 21;  // in menu mode rows 21 and 22 are grey on black
constexpr uint8_t kGrey = 0x07;
constexpr uint8_t kBrightWhite = 0x0F;
constexpr uint8_t kHorizontalRetrace = 0x01;
constexpr uint16_t kStatusPort = 0x3DA;
constexpr bool retracing(uint8_t crt_status) { return crt_status & kHorizontalRetrace; }

bool retrace_synchronised(const Viewer& v) { return v.screen.video_mode == 2 || v.screen.video_mode == 3; }

pc::FarPtr cell_address(const Viewer& v, int row, int column) {
  uint16_t seg = v.screen.video_mode == 7 ? pc::kMonoVideoSeg : pc::kColourVideoSeg;
  int columns = forty_columns(v) ? 40 : 80;
  return {seg, static_cast<uint16_t>(2 * (row * columns + column))};
}

// Waits for the start of a horizontal retrace and leaves interrupts disabled; the caller
// touches display memory and enables them again.
void enter_retrace(Viewer& v) {
  while (retracing(v.m.in(kStatusPort))) {
  }
  v.m.cli();
  while (!retracing(v.m.in(kStatusPort))) {
  }
}

}  // namespace

bool forty_columns(const Viewer& v) { return v.screen.video_mode == 0 || v.screen.video_mode == 1; }

Geometry geometry(const Viewer& v) {
  if (forty_columns(v)) return {40, 39, 39, 1, {24, 1}, {24, 1}, {23, 1}, {23, 0}};
  return {80,
          kLastColumn80,
          kBarColumn80,
          20,
          {24, static_cast<uint8_t>(kTextKeyLineColumn)},
          {24, 20},
          {23, static_cast<uint8_t>(kEndNoticeColumn)},
          {23, static_cast<uint8_t>(kEndNoticeColumn)}};
}

uint8_t normal_attribute(const Viewer& v) {
  return static_cast<uint8_t>(v.screen.background_colour * 16 + v.screen.text_colour);
}

uint8_t selected_attribute(const Viewer& v) {
  return static_cast<uint8_t>(v.screen.background_colour * 16 + v.screen.selected_colour);
}

void put_cell(Viewer& v, int row, int column, uint8_t ch, uint8_t attribute) {
  pc::FarPtr at = cell_address(v, row, column);
  bool wait = retrace_synchronised(v);
  if (wait) enter_retrace(v);
  v.m.mem().write8(at, ch);
  v.m.mem().write8(at.plus(1), attribute);
  if (wait) v.m.sti();
}

uint8_t read_cell_char(Viewer& v, int row, int column) {
  pc::FarPtr at = cell_address(v, row, column);
  bool wait = retrace_synchronised(v);
  if (wait) enter_retrace(v);
  uint8_t ch = v.m.mem().read8(at);
  if (wait) v.m.sti();
  return ch;
}

void blank_screen(Viewer& v) { pc::video_scroll(v.m, true, 0, kBrightWhite, 0, 0, kRows, 80); }

void paint_window(Viewer& v) {
  blank_screen(v);
  uint8_t window = normal_attribute(v);
  bool menu = v.screen.window_mode == WindowMode::menu;
  int columns = geometry(v).columns;
  for (int row = 0; row < kWindowRows; ++row) {
    uint8_t attribute = menu && row >= kMenuGreyRow ? kGrey : window;
    for (int column = 0; column < columns; ++column) put_cell(v, row, column, ' ', attribute);
  }
}

void show_at(Viewer& v, const char* text, Position at, Position at40) {
  Position p = forty_columns(v) ? at40 : at;
  pc::video_set_cursor(v.m, p.row, p.column);
  for (const char* c = text; *c != '$'; ++c) pc::video_teletype(v.m, static_cast<uint8_t>(*c));
}

}  // namespace pageman
