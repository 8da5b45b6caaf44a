// The PC's display on the terminal. It starts as a plain teletype: what a program writes through
// the BIOS teletype goes to the terminal as ordinary text. The first screen-positioning call or
// direct write into display memory makes it a full screen, drawn from display memory whenever
// the program waits. At the end the final screen is handed back to the terminal as text.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "pc/machine/backend.h"
#include "pc/host/terminal/screen_renderer.h"
#include "pc/host/terminal/teletype_image.h"
#include "pc/host/terminal/terminal_type.h"
#include "pc/host/terminal/terminfo_parameters.h"

namespace pc::host {

class Terminal;

class Console {
 public:
  // `terminal` may be null: nothing is shown then. `type` is what terminfo says of it (TERM).
  Console(Terminal* terminal, TerminalType type);
  ~Console();

  // Called before the console takes the terminal for its full screen and before it hands the
  // terminal back; it returns once the terminal may be changed (the program is in the
  // foreground), or when the program is ending on a signal.
  void set_claim(std::function<void()> claim) { claim_ = std::move(claim); }
  bool full_screen() const { return full_screen_; }

  void program_started(Machine& m);
  void teletype(Machine& m, uint8_t ch);
  void video_event(Machine& m, VideoEvent e);
  // Brings the terminal up to date.
  void flush(Machine& m);
  void resized(Machine& m);
  // The terminal lost its contents (the program was stopped and continued).
  void repaint(Machine& m);
  void bell();
  // Final update, then the final screen stays readable in the terminal.
  void program_ended(Machine& m);

 private:
  void go_full_screen(Machine& m);
  void check_direct_access(Machine& m);
  void write_pending();
  void stop_renderer(Machine& m);

  Terminal* terminal_;
  TerminalType type_;
  TerminfoVariables variables_;  // the terminal's static variables, from one full screen to the next
  bool running_ = false;      // a program has started and not yet ended
  bool full_screen_ = false;
  std::string pending_;       // teletype text not yet written
  TeletypeImage image_;
  CellPosition cursor_{0, 0}; // where the teletype writes next
  FILE* out_ = nullptr;       // the terminal for the renderer
  std::unique_ptr<ScreenRenderer> renderer_;
  std::function<void()> claim_;
};

}  // namespace pc::host
