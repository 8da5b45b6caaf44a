// The PC on Linux: a machine whose console is the terminal, whose clock is the host's, whose
// drives are host folders and whose printers are host targets.
#pragma once

#include <poll.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/assembly/assembled_pc.h"
#include "pc/machine/backend.h"
#include "pc/host/terminal/console.h"
#include "pc/host/terminal/fd_input.h"
#include "pc/host/host_text.h"
#include "pc/host/printers/printer_target.h"
#include "pc/host/settings.h"
#include "pc/host/terminal/signal_watch.h"
#include "pc/host/sound.h"
#include "pc/host/terminal/terminal.h"
#include "pc/host/terminal/terminal_type.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/machine.h"

namespace pc::host {

struct HostSetup {
  MachineConfig config;                // the adapter and video mode; the clock is set here
  PlatformSettings settings;
  std::unique_ptr<Terminal> terminal;  // null: no terminal (keys then come from standard input)
  std::string term_type;               // TERM
  TerminalType terminal_type;          // its terminfo entry
  std::string cwd;                     // the host's current directory
  int current_drive = 2;               // DOS's current drive, 0 = A
  std::string program_name;            // for the platform's own notes on standard error
  std::string data_folder;             // the program's data folder (DosFiles::data_folder)
};

class HostPc : public Backend {
 public:
  explicit HostPc(HostSetup setup);
  ~HostPc() override;

  Machine& machine() { return pc_->machine(); }
  // The signal that ended the program (it is raised again once the terminal is restored); 0
  // when none did.
  int ending_signal() const { return ending_signal_; }
  // Sees every typed key before the keyboard does; a key it answers true for is dropped (a
  // resident elsewhere took it).
  void set_key_filter(std::function<bool(KeyStroke)> filter) { key_filter_ = std::move(filter); }
  // Runs before the machine sleeps, while it is busy as often as the screen is sent, and when the
  // program ends (work held back for the resident host goes out then).
  void set_idle_hook(std::function<void()> hook) { idle_hook_ = std::move(hook); }

  // While a program is busy: how often the terminal and the signals are looked at, and how often
  // display memory is sent (a key is seen, and a change shown, well inside 20 and 50 ms).
  static constexpr uint64_t kLookEveryUs = 5'000;
  static constexpr uint64_t kDrawEveryUs = 25'000;
  // How often a waiting program looks at the lock keys of a terminal that tells them.
  static constexpr int kLockLookMs = 100;

  uint64_t now_us() override;
  void wait(Machine& m, uint64_t until_us, WaitReason why) override;
  void service_call(Machine& m, uint64_t now_us) override;
  bool keys_may_come() override { return terminal_ || !input_.ended(); }
  void video_event(Machine& m, VideoEvent e) override { console_.video_event(m, e); }
  void teletype(Machine& m, uint8_t ch) override { console_.teletype(m, ch); }
  void speaker(Machine& m, const SpeakerState& s) override { sound_.speaker(s, now_us()); }
  uint8_t printer_status(int printer) override;
  uint8_t printer_write(int printer, uint8_t ch) override;
  uint8_t printer_init(int printer) override;
  void std_stream_write(int handle, const uint8_t* data, std::size_t n) override;
  void program_started(Machine& m) override { console_.program_started(m); }
  void program_ended(Machine& m) override;

  // What went wrong with the printers during the run ("LPT1 (|lpr): the command exit status
  // 1: ..."), for standard error after the program's final screen.
  const std::vector<std::string>& printer_reports() const { return printer_reports_; }

  // How often a print call for a printer whose queue is full looks again.
  static constexpr uint64_t kPrinterWaitUs = 10'000;

 private:
  void configure(Machine& m, const HostSetup& setup);
  void take_signals(Machine& m);
  bool feed_keys(Machine& m);
  // The descriptors a wait watches: the signals and, `with_keys`, the key input.
  nfds_t watched(pollfd* fds, bool with_keys) const;
  // Reads what the poll found ready: signals, key bytes.
  void take_ready(Machine& m, const pollfd* fds, nfds_t n);
  void bring_up_to_date(Machine& m, uint64_t now);
  void update_locks(Machine& m);
  void use_key_mode(Machine& m);
  void hold_until_foreground(Machine& m);
  void write_stream(int handle, const std::string& text);
  void finish_printouts();
  bool end_requested();

  std::unique_ptr<Terminal> terminal_;
  SignalWatch signals_;
  FdInput input_;
  Console console_;
  Sound sound_;
  PrinterTargets printers_;
  std::vector<std::string> printer_reports_;
  std::array<HostText, 3> streams_;
  std::deque<KeyStroke> keys_;  // typed, waiting for room in the BIOS key buffer
  std::function<bool(KeyStroke)> key_filter_;
  std::string program_name_;
  std::function<void()> idle_hook_;
  uint64_t next_look_us_ = 0;  // busy: when the terminal and the signals are looked at next
  uint64_t next_draw_us_ = 0;  // busy: when display memory is sent next
  int ending_signal_ = 0;
  bool key_mode_ = false;  // the terminal is set for reading keys
  bool told_waiting_ = false;  // the note on waiting for the foreground was written
  std::unique_ptr<AssembledPc> pc_;  // last: it asks this backend for the time as it powers on
};

}  // namespace pc::host
