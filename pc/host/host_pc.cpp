// The Linux backend: waiting with poll() on the terminal and the signals, keys into the
// keyboard, and the machine's drives, printers, clock and standard streams set from the host.
#include "pc/host/host_pc.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <string>

#include "pc/machine/address_map.h"
#include "pc/dos/files/dos_files.h"
#include "pc/dos/installed_dos.h"
#include "pc/host/host_drives.h"
#include "pc/host/terminal/key_decoder.h"

namespace pc::host {

namespace {

constexpr int kForegroundCheckMs = 200;  // how often a program in the background looks again

uint64_t monotonic_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

// Key words the BIOS buffer can still take.
int key_buffer_room(Machine& m) {
  Memory& mem = m.mem();
  int start = mem.read16(bios_data(bda::kKbdBufferStart)), limit = mem.read16(bios_data(bda::kKbdBufferLimit));
  int head = mem.read16(bios_data(bda::kKbdHead)), tail = mem.read16(bios_data(bda::kKbdTail));
  int size = limit - start;
  int used = ((tail - head) % size + size) % size / 2;
  return size / 2 - 1 - used;
}

}  // namespace

HostPc::HostPc(HostSetup setup)
    : terminal_(std::move(setup.terminal)),
      input_(terminal_ ? -1 : STDIN_FILENO),  // the terminal is attached once it is taken for keys
      console_(terminal_.get(), std::move(setup.terminal_type)),
      sound_(terminal_.get(), [this] { console_.bell(); }),
      program_name_(setup.program_name) {
  console_.set_claim([this] { hold_until_foreground(machine()); });
  // The time of day and the date come from the host clock once, as DOS set them at boot.
  time_t t = time(nullptr);
  tm local{};
  localtime_r(&t, &local);
  uint64_t seconds = static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  setup.config.start_ticks = static_cast<uint32_t>(seconds * kPitHz / 65536);
  pc_ = std::make_unique<AssembledPc>(*this, setup.config);
  DosState& dos = dos_state(machine());
  dos.year = static_cast<uint16_t>(local.tm_year + 1900);
  dos.month = static_cast<uint8_t>(local.tm_mon + 1);
  dos.day = static_cast<uint8_t>(local.tm_mday);
  configure(machine(), setup);
  // A program that draws its first screen and waits is drawn once, when it waits.
  next_draw_us_ = monotonic_us() + kDrawEveryUs;
}

HostPc::~HostPc() = default;

void HostPc::configure(Machine& m, const HostSetup& setup) {
  const PlatformSettings& s = setup.settings;
  map_drives(dos_files(m).drives(), s.drives, setup.cwd);
  dos_files(m).drives().current = setup.current_drive;
  dos_files(m).set_data_folder(setup.data_folder);

  printers_ = printer_targets(s);
  set_printer_table(m, printers_);

  for (int h = 1; h <= 2; ++h) dos_state(m).std_console[h] = terminal_ && isatty(h);
}

uint64_t HostPc::now_us() { return monotonic_us(); }

void HostPc::take_signals(Machine& m) {
  for (int sig : signals_.take()) {
    // Only a terminal in use is redrawn, and only from the foreground (else hold_until_foreground
    // redraws it once the program is brought there).
    bool ours = terminal_ && terminal_->is_open() && terminal_->in_foreground();
    if (sig == SIGWINCH) {
      if (ours) console_.resized(m);
    } else if (sig == SIGCONT) {
      // The shell may have set the terminal its own way while the program was stopped.
      if (ours && (key_mode_ || console_.full_screen())) terminal_->set_key_mode();
      if (ours) console_.repaint(m);
    } else if (SignalWatch::is_end_request(sig)) {
      ending_signal_ = sig;
      throw ProgramEnd{128 + sig};
    }
  }
}

bool HostPc::feed_keys(Machine& m) {
  bool fed = false;
  while (!keys_.empty() && key_buffer_room(m) > 0) {
    KeyStroke k = keys_.front();
    keys_.pop_front();
    if (key_filter_ && key_filter_(k)) continue;
    m.keyboard().press(m, k);
    fed = true;
  }
  return fed;
}

void HostPc::update_locks(Machine& m) {
  if (!terminal_ || !key_mode_) return;
  if (auto bits = terminal_->lock_bits()) {
    if ((m.mem().read8(bios_data(bda::kKbdFlags)) & shift::kLocks) != *bits) m.keyboard().set_locks(m, *bits);
  }
}

// Only a program that waits for a key or draws its full screen takes the terminal for keys: one
// that only prints (and checks for a break key as DOS does while it prints) leaves the terminal
// alone, and so runs in the background too.
void HostPc::use_key_mode(Machine& m) {
  if (!terminal_) return;
  hold_until_foreground(m);
  if (key_mode_) return;
  terminal_->set_key_mode();
  input_.attach(terminal_->fd());
  key_mode_ = true;
}

// A program in a background process group (started with &, or by a build tool) would be
// stopped the moment it set the terminal's modes. It waits instead, touching nothing, until the
// shell brings it to the foreground; requests to end still end it. Then it takes the terminal
// as it left it and draws its screen anew.
void HostPc::hold_until_foreground(Machine& m) {
  if (!terminal_ || ending_signal_) return;
  if (terminal_->in_foreground()) {
    terminal_->keep_modes();
    return;
  }
  if (!told_waiting_) {
    told_waiting_ = true;
    std::string note = program_name_ + ": in the background; waiting for the foreground (fg) to take the terminal\n";
    write_stream(STDERR_FILENO, note);
  }
  while (!terminal_->in_foreground()) {
    pollfd p{signals_.fd(), POLLIN, 0};
    poll(&p, 1, kForegroundCheckMs);
    take_signals(m);
  }
  terminal_->keep_modes();
  if (key_mode_ || console_.full_screen()) terminal_->set_key_mode();
  console_.resized(m);
  console_.repaint(m);
}

nfds_t HostPc::watched(pollfd* fds, bool with_keys) const {
  nfds_t n = 0;
  fds[n++] = {signals_.fd(), POLLIN, 0};
  if (with_keys && !input_.ended() && input_.fd() >= 0) fds[n++] = {input_.fd(), POLLIN, 0};
  return n;
}

void HostPc::take_ready(Machine& m, const pollfd* fds, nfds_t n) {
  if (fds[0].revents) take_signals(m);
  // A closed or broken input says so on the read, which then marks it ended; bytes left over
  // from an earlier read are decoded too.
  if ((n > 1 && fds[1].revents) || input_.buffered()) {
    for (KeyStroke k : decode_keys(input_)) keys_.push_back(k);
  }
  // A terminal that reads as ended has hung up. The program ends as the hang-up signal ends it,
  // which a terminal that is not the process's controlling one never sends.
  if (terminal_ && key_mode_ && input_.ended()) {
    ending_signal_ = SIGHUP;
    throw ProgramEnd{128 + SIGHUP};
  }
}

void HostPc::bring_up_to_date(Machine& m, uint64_t now) {
  if (idle_hook_) idle_hook_();
  console_.flush(m);
  next_draw_us_ = now + kDrawEveryUs;
}

// A busy program calls services all the time; every few milliseconds one of those calls looks
// at the terminal and the signals without waiting, and now and then sends the screen. Keys are
// read only once the terminal is set for them (the program has waited for one).
void HostPc::service_call(Machine& m, uint64_t now) {
  if (now < next_look_us_) return;
  next_look_us_ = now + kLookEveryUs;
  pollfd fds[2];
  nfds_t n = watched(fds, key_mode_);
  if (poll(fds, n, 0) < 0) fds[0].revents = fds[1].revents = 0;
  take_ready(m, fds, n);
  if (key_mode_) {
    update_locks(m);
    feed_keys(m);
  }
  if (now >= next_draw_us_) bring_up_to_date(m, now);
}

void HostPc::wait(Machine& m, uint64_t until_us, WaitReason why) {
  if (key_mode_ || why == WaitReason::key_block || console_.full_screen()) use_key_mode(m);
  update_locks(m);
  if (feed_keys(m)) return;
  uint64_t now = monotonic_us();
  bring_up_to_date(m, now);
  int timeout = -1;  // only input or a signal ends the wait
  if (until_us != kNoTimeLimit) {
    uint64_t left_ms = until_us > now ? (until_us - now + 999) / 1000 : 0;
    timeout = static_cast<int>(std::min<uint64_t>(left_ms, INT_MAX));
  }
  auto at_most = [&timeout](int ms) {
    if (timeout < 0 || timeout > ms) timeout = ms;
  };
  if (terminal_ && key_mode_ && terminal_->tells_locks()) at_most(kLockLookMs);
  if (input_.buffered()) timeout = 0;
  // The terminal is read only once it is ours: a read from the background would stop the program.
  bool reads_keys = !terminal_ || key_mode_;
  pollfd fds[2];
  nfds_t n = watched(fds, reads_keys);
  if (poll(fds, n, timeout) < 0) fds[0].revents = fds[1].revents = 0;
  take_ready(m, fds, n);
  feed_keys(m);
  next_look_us_ = monotonic_us() + kLookEveryUs;
}

uint8_t HostPc::printer_status(int printer) { return printers_[printer]->status(); }

// A full queue is waited for as the BIOS waited for a busy printer, with the clock, the keys
// and the signals going on; a printer that has stopped taking anything answers time-out.
uint8_t HostPc::printer_write(int printer, uint8_t ch) {
  PrinterTarget& p = *printers_[printer];
  while (!p.may_write()) machine().wait_us(kPrinterWaitUs);
  return p.write(ch);
}

uint8_t HostPc::printer_init(int printer) { return printers_[printer]->init(); }

void HostPc::write_stream(int handle, const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(handle, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed pipe or a full disk: DOS's console writes report nothing either
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

void HostPc::std_stream_write(int handle, const uint8_t* data, std::size_t n) {
  if (handle != 1 && handle != 2) return;
  write_stream(handle, streams_[handle].convert(data, n));
}

void HostPc::program_ended(Machine& m) {
  if (idle_hook_) idle_hook_();
  console_.program_ended(m);
  sound_.stop();
  finish_printouts();
  for (int h = 1; h <= 2; ++h) write_stream(h, streams_[h].finish());
}

bool HostPc::end_requested() {
  for (int sig : signals_.take())
    if (SignalWatch::is_end_request(sig)) ending_signal_ = sig;
  return ending_signal_ != 0;
}

// The program's printouts end with it. What the printers still hold is waited for while they
// take it, as a PC without a print buffer waited; a printer that fails, or takes nothing for
// its time-out, is given up and what it kept is reported.
void HostPc::finish_printouts() {
  for (int n = 0; n < 3; ++n) {
    PrinterTarget& p = *printers_[n];
    if (!p.present()) continue;
    p.end_printout();
    bool settled = false;
    while (!(settled = p.settle(100'000)) && !p.hopeless() && !end_requested()) {
    }
    for (const std::string& f : p.take_failures()) printer_reports_.push_back(printer_title(n, p) + ": " + f);
    if (settled) continue;
    TargetReport r = p.report();
    uint64_t left = p.not_printed();
    // Every character may have reached the printer (a command that never ends): then it is the
    // printout's end that is missing, not characters.
    std::string line = printer_title(n, p) + ": " +
                       (left == 0
                            ? std::string("every character was sent, but the printer had not finished the printout")
                            : characters(left) + (left == 1 ? " was" : " were") + " not printed");
    if (!r.reason.empty()) line += " (" + r.reason + ")";
    printer_reports_.push_back(line);
  }
}

}  // namespace pc::host
