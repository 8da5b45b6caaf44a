// Topic printing: the bounds, the printer prompt and the print run through the text window.
#include "pageman/printing.h"

#include <utility>

#include "pageman/document.h"
#include "pageman/screen.h"
#include "pageman/text_window.h"
#include "pageman/texts.h"
#include "pageman/volumes.h"
#include "pageman/window_layout.h"
#include "pc/calls/bios_calls.h"
#include "pc/calls/dos_calls.h"

namespace pageman {

namespace {

constexpr uint8_t kEsc = 0x1B, kEnter = 0x0D, kLf = 0x0A, kFormFeed = 0x0C, kHeadingMark = '~';
constexpr uint8_t kPrinterTrouble = 0x28;  // out of paper or I/O error
constexpr uint32_t kToVolumeEnd = 0xFFFFFF;
constexpr uint32_t kHeadingLead = 48;      // more than the bound's one byte before the topic

// The byte before a topic's heading line.
Bound bound_before(const Viewer& v, uint16_t entry) {
  LookupEntry e = lookup_entry(v, entry);
  return {e.letter, e.position > 0 ? e.position - 1 : 0};
}

// The end of a range whose last topic is `entry`: the byte before the next topic, or the end of
// the volume after the last topic.
Bound bound_after(const Viewer& v, uint16_t entry) {
  if (entry != last_entry(v)) return bound_before(v, static_cast<uint16_t>(entry + 1));
  return {lookup_entry(v, entry).letter, kToVolumeEnd};
}

void send_margin(Viewer& v) {
  for (int i = 0; i < kPaperMargin; ++i) pc::dos_print_char(v.m, ' ');
}

// Enter with a printer that is ready: true. Esc: false.
bool printer_ready(Viewer& v) {
  for (;;) {
    uint8_t key = pc::dos_read_key_raw(v.m);
    if (key == kEsc) return false;
    if (key != kEnter) continue;
    if (!(pc::printer_status(v.m, 0) & kPrinterTrouble)) return true;
    show_at(v, texts::kSwitchPrinterOn, {7, 23}, {7, 3});
  }
}

enum class ChunkEnd { printed, range_done };

// Prints the chunk from `offset` while `range_first`, the print position, moves along.
ChunkEnd print_chunk(Viewer& v, uint16_t offset) {
  Bound& at = v.print.range_first;
  for (;; ++offset) {
    if (at == v.print.range_last) return ChunkEnd::range_done;
    if (offset >= v.text.chunk_count) return ChunkEnd::printed;
    uint8_t b = chunk_byte(v, offset);
    // The keyboard is looked at after each byte sent; two looks with nothing done between them
    // would count as idling, and an idle program waits for the clock.
    if (b != kHeadingMark) {
      pc::dos_print_char(v.m, b);
      uint8_t key = 0;
      if (pc::dos_direct_input(v.m, &key) && key == kEsc) return ChunkEnd::range_done;
    }
    at.position = (at.position + 1) & kToVolumeEnd;
    if (b == kLf) send_margin(v);
  }
}

// The print run from the first bound to the last; false when it was cancelled before its end
// (nothing more is sent, not even the form feed).
bool print_bounds(Viewer& v) {
  PrintState& p = v.print;
  p.margin_suppressed = false;
  if (p.range_first == p.range_last) return false;
  if (p.range_first.value() > p.range_last.value()) std::swap(p.range_first, p.range_last);
  for (;;) {
    if (p.volume_exhausted) {
      auto next = static_cast<uint8_t>(p.range_first.letter + 1);
      if (p.range_last.letter < next) return true;
      p.range_first = {next, 0};
    }
    if (!mount_volume(v, p.range_first.letter)) return false;
    bool to_heading = p.first_chunk && !p.whole_document;
    uint32_t position = p.range_first.position;
    if (to_heading) position = position >= kHeadingLead ? position - kHeadingLead : 0;
    load_chunk(v, position);
    uint16_t offset = 0;
    if (to_heading) {
      offset = find_heading(v, 0);
      p.range_first.position = position_of(v, offset);
      p.first_chunk = false;
    }
    // After the heading search, which may have loaded further chunks.
    p.volume_exhausted = v.text.at_volume_end;
    if (!p.margin_suppressed) send_margin(v);
    if (print_chunk(v, offset) == ChunkEnd::range_done) return true;
    p.margin_suppressed = true;
  }
}

void print_range(Viewer& v) {
  PrintState& p = v.print;
  p.first_chunk = true;
  p.volume_exhausted = false;
  blank_screen(v);
  show_at(v, texts::kAlignPaper, {9, 28}, {9, 8});
  show_at(v, texts::kPressEnterToPrint, {11, 21}, {11, 1});
  if (printer_ready(v) && print_bounds(v)) pc::dos_print_char(v.m, kFormFeed);
  p = PrintState{};
  v.screen.window_mode = WindowMode::menu;
  paint_window(v);
}

void start_when_complete(Viewer& v) {
  PrintState& p = v.print;
  if (!p.range_first.is_set() || !p.range_last.is_set()) return;
  // Marked the other way round, the range still runs from the earlier topic through the later.
  if (p.first_marked >= 0 && p.last_marked >= 0 && p.first_marked > p.last_marked) {
    p.range_first = bound_before(v, static_cast<uint16_t>(p.last_marked));
    p.range_last = bound_after(v, static_cast<uint16_t>(p.first_marked));
  }
  print_range(v);
}

}  // namespace

void mark_range_first(Viewer& v, uint16_t entry) {
  v.print.first_marked = entry;
  v.print.range_first = bound_before(v, entry);
  start_when_complete(v);
}

void mark_range_last(Viewer& v, uint16_t entry) {
  v.print.last_marked = entry;
  v.print.range_last = bound_after(v, entry);
  start_when_complete(v);
}

void print_all(Viewer& v) {
  v.print.range_first = {'A', 0};
  v.print.range_last = {lookup_entry(v, last_entry(v)).letter, kToVolumeEnd};
  v.print.whole_document = true;
  v.print.first_marked = v.print.last_marked = -1;
  start_when_complete(v);
}

}  // namespace pageman
