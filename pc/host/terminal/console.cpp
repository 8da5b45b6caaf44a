// Teletype output, the switch to full screen, and handing the final screen back.
#include "pc/host/terminal/console.h"

#include <unistd.h>

#include "pc/machine/address_map.h"
#include "pc/host/host_text.h"
#include "pc/host/terminal/terminal.h"
#include "pc/machine/machine.h"

namespace pc::host {

namespace {

constexpr int kRows = 25;

uint8_t video_mode(Machine& m) { return m.mem().read8(bios_data(bda::kVideoMode)); }
int columns(Machine& m) { return m.mem().read16(bios_data(bda::kVideoColumns)); }

const uint8_t* display_cells(Machine& m) {
  uint16_t seg = video_mode(m) == 7 ? kMonoVideoSeg : kColourVideoSeg;
  return m.mem().linear(uint32_t{seg} << 4);
}

CellPosition cursor_of(Machine& m) {
  uint16_t w = m.mem().read16(bios_data(bda::kCursorPos));
  return {w >> 8, w & 0xFF};
}

ScreenImage image_of(Machine& m) {
  ScreenImage s{};
  s.cells = display_cells(m);
  s.rows = kRows;
  s.columns = columns(m);
  s.mono_adapter = video_mode(m) == 7;
  s.cursor = cursor_of(m);
  uint16_t shape = m.mem().read16(bios_data(bda::kCursorShape));
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  int cell_lines = s.mono_adapter ? 14 : 8;
  s.cursor_visible = !(shape & 0x2000);
  s.cursor_block = start > end || (end - start + 1) * 2 >= cell_lines;
  return s;
}

// Rows up to the last one holding something other than blanks.
int text_rows(Machine& m) {
  const uint8_t* cells = display_cells(m);
  int cols = columns(m);
  for (int r = kRows - 1; r >= 0; --r)
    for (int c = 0; c < cols; ++c) {
      uint8_t ch = cells[(r * cols + c) * 2];
      if (ch != ' ' && ch != 0) return r + 1;
    }
  return 0;
}

}  // namespace

Console::Console(Terminal* terminal, TerminalType type) : terminal_(terminal), type_(std::move(type)) {}

Console::~Console() {
  renderer_.reset();
  if (out_) fclose(out_);
}

void Console::program_started(Machine& m) {
  running_ = true;
  full_screen_ = false;
  image_.reset(display_cells(m), kRows, columns(m));
  cursor_ = cursor_of(m);
}

void Console::teletype(Machine& m, uint8_t ch) {
  if (!running_ || full_screen_) return;
  CellPosition before = cursor_;
  cursor_ = cursor_of(m);
  if (!image_.after_teletype(display_cells(m), ch, before)) {
    go_full_screen(m);
    return;
  }
  switch (ch) {
    case 0x07: return;  // the BIOS beeps through the speaker
    case 0x08: pending_ += '\b'; return;
    case 0x0A: pending_ += '\n'; return;
    case 0x0D: pending_ += '\r'; return;
    default:
      append_glyph(pending_, ch);
      // The BIOS wraps at its last column, whatever the terminal's width.
      if (cursor_.column == 0) pending_ += "\r\n";
  }
}

void Console::video_event(Machine& m, VideoEvent e) {
  if (!running_ || full_screen_) return;
  // The border is not drawn and a cursor shape alone positions nothing.
  if (e == VideoEvent::border || e == VideoEvent::cursor_shape) return;
  go_full_screen(m);
}

void Console::check_direct_access(Machine& m) {
  if (running_ && !full_screen_ && !image_.matches(display_cells(m))) go_full_screen(m);
}

void Console::go_full_screen(Machine& m) {
  write_pending();
  full_screen_ = true;
  if (!terminal_) return;
  if (claim_) claim_();
  // Keys typed on a full screen are the program's, never echoed over it (set from the
  // foreground only: a program ending on a signal in the background leaves the modes alone).
  if (terminal_->in_foreground()) terminal_->set_key_mode();
  int fd = dup(terminal_->output_fd());
  out_ = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!out_ && fd >= 0) close(fd);
  if (out_) renderer_ = ScreenRenderer::start(out_, type_, variables_);
  // Without a known terminal type nothing is drawn; the final screen is still handed back.
}

void Console::write_pending() {
  if (pending_.empty()) return;
  if (terminal_) terminal_->write(pending_);
  pending_.clear();
}

void Console::flush(Machine& m) {
  check_direct_access(m);
  if (!full_screen_) {
    write_pending();
    return;
  }
  if (renderer_) renderer_->draw(image_of(m));
}

void Console::resized(Machine& m) {
  if (!renderer_) return;
  Terminal::Size s = terminal_->size();
  renderer_->resize(s.rows, s.columns);
  renderer_->draw(image_of(m));
}

void Console::repaint(Machine& m) {
  if (!renderer_) return;
  renderer_->repaint();
  renderer_->draw(image_of(m));
}

void Console::bell() {
  if (renderer_) {
    renderer_->bell();
  } else if (terminal_) {
    write_pending();
    terminal_->write("\a");
  }
}

void Console::stop_renderer(Machine& m) {
  int rows = text_rows(m);
  bool screen_gone = true;
  if (claim_) claim_();
  if (terminal_ && !terminal_->in_foreground()) {
    // Ending on a signal in the background: the terminal is the foreground job's; leave it be.
    if (renderer_) renderer_->abandon();
    renderer_.reset();
    return;
  }
  if (renderer_) {
    renderer_->draw(image_of(m));
    screen_gone = renderer_->end(rows);
    renderer_.reset();
  }
  if (!screen_gone || !terminal_) return;
  const uint8_t* cells = display_cells(m);
  int cols = columns(m);
  std::string text;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < cols; ++c) append_glyph(line, cells[(r * cols + c) * 2]);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\r\n";
  }
  terminal_->write(text);
}

void Console::program_ended(Machine& m) {
  if (!running_) return;
  check_direct_access(m);
  if (full_screen_) stop_renderer(m);
  else write_pending();
  running_ = false;
}

}  // namespace pc::host
