// The resident host's loop and its answers to each request.
#include "resident_host/resident_host.h"

#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "pc/calls/print_buffer.h"
#include "pc/calls/printer_status.h"
#include "pc/log/debug_log.h"
#include "pc/link/unix_socket.h"
#include "pc/machine/address_map.h"
#include "pc/machine/keyboard.h"
#include "resident_host/arena_residents.h"

namespace pc::link {

namespace {

// Where the host's BIOS keyboard interrupt is watched from, apart from the BIOS's own slots.
constexpr FarPtr kKeyboardWatch{kBiosRomSeg, 0xD010};
// Where a forwarded query's text is placed: the idle process's transfer area, one slot per
// request being served (one may come inside another's wait).
constexpr uint16_t kTextSlot = 0x7000;
constexpr auto kSendTimeout = timeval{2, 0};

// Printer status bits that say a print call did not print: time-out, I/O error, out of paper.
constexpr uint8_t kNotReady = printer_bits::kTimeOut | printer_bits::kIoError | printer_bits::kPaperOut;
// The print buffer's query answers AH = 0 from a copy, and BX its waiting count.
constexpr uint8_t kBufferQuery = print_buffer::fn::kQuery, kBufferClear = print_buffer::fn::kClear;

std::string_view refusal_words(Refusal why) {
  switch (why) {
    case Refusal::unknown_program: return "no such program";
    case Refusal::out_of_bounds: return "a memory block beyond the address space";
    case Refusal::not_shared: return "an interrupt that is not shared";
  }
  return "refused";
}

std::string refusal(Refusal why) {
  debug_log::write("host", std::string("request refused: ") + std::string(refusal_words(why)));
  Writer w;
  w.u16(static_cast<uint16_t>(why));
  return w.message(Type::refused);
}

std::string try_again(TryAgain why) {
  Writer w;
  w.u8(static_cast<uint8_t>(why));
  return w.message(Type::try_again);
}

std::string print_reply(uint32_t accepted, uint8_t status) {
  Writer w;
  w.u32(accepted).u8(status);
  return w.message(Type::print_reply);
}

Regs printer_regs(uint8_t function, int printer, uint8_t ch = 0) {
  Regs r;
  r.set_ah(function);
  r.set_al(ch);
  r.dx = static_cast<uint16_t>(printer);
  return r;
}

}  // namespace

ResidentHost::ResidentHost(int listen_fd, HostPlace place, Programs programs, const host::PlatformSettings& settings)
    : listen_fd_(listen_fd), place_(std::move(place)), programs_(std::move(programs)), rm_(settings) {
  struct stat st{};
  if (stat(place_.socket.c_str(), &st) == 0) {
    socket_dev_ = st.st_dev;
    socket_ino_ = st.st_ino;
  }
  Machine& m = rm_.machine();
  started_us_ = m.now_us();
  rm_.set_waiter([this](Machine&, uint64_t until) { wait_and_serve(until); });
  rm_.set_output([this](int handle, std::string_view bytes) {
    if (!output_to_ || output_to_->closed) return;
    Writer w;
    w.u8(static_cast<uint8_t>(handle)).bytes(bytes);
    if (!send_all(output_to_->fd, w.message(Type::output))) output_to_->closed = true;
  });
  // The BIOS's keyboard handler, watched: a key that gets there was not taken by a resident.
  bios_keyboard_ = m.vector(0x09);
  m.set_vector(0x09, m.install_entry(kKeyboardWatch, [this](Machine& mm, Regs& r, FarPtr) {
    if (watched_scan_ && mm.in(0x60) == watched_scan_) bios_saw_key_ = true;
    mm.call_far(bios_keyboard_, r);
  }));
}

ResidentHost::~ResidentHost() {
  for (Connection& c : connections_) close(c.fd);
  if (listen_fd_ >= 0) close(listen_fd_);
}

void ResidentHost::serve() {
  Machine& m = rm_.machine();
  debug_log::write("host", "serving at " + place_.socket);
  while (!should_end()) {
    serve_ready();
    drop_closed();
    if (should_end()) break;
    m.wait_for_interrupt();  // serves connections until the next tick, then runs the tick
    end_drained_printouts();
  }
  debug_log::write("host", "nothing resident any more: ending");
  remove_socket();
}

bool ResidentHost::should_end() {
  if (depth_ > 0 || anything_resident(rm_.machine())) return false;
  if (run_ended_) return true;
  // Started but never (or no longer) asked: nothing will become resident.
  bool grace_over = rm_.machine().now_us() - started_us_ > kStartGraceUs;
  return connections_.empty() && (asked_ || grace_over);
}

// The socket stops answering first (a client then finds it stale); it is removed under the
// start lock, and only while it is still ours: a new host may have replaced it meanwhile.
void ResidentHost::remove_socket() {
  close(listen_fd_);
  listen_fd_ = -1;
  int lock = open(place_.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock >= 0) flock(lock, LOCK_EX);
  struct stat st{};
  if (stat(place_.socket.c_str(), &st) == 0 && st.st_dev == socket_dev_ && st.st_ino == socket_ino_)
    unlink(place_.socket.c_str());
  if (lock >= 0) close(lock);
}

// Ticks are needed while a print buffer feeds, waits after an error, or a block waits for room:
// all of them call the printers now and then. After kQuietTicks ticks without a printer call,
// and with no block waiting, the host sleeps until a connection wakes it.
bool ResidentHost::timed_work() {
  Machine& m = rm_.machine();
  uint64_t ticks = m.ticks_raised(), calls = rm_.printer_calls();
  if (calls != seen_printer_calls_) quiet_ticks_ = 0;
  else quiet_ticks_ += ticks - seen_ticks_;
  seen_ticks_ = ticks;
  seen_printer_calls_ = calls;
  if (!asked_ || depth_ > 0 || quiet_ticks_ < kQuietTicks) return true;  // a program it runs may wait on the clock
  for (const Connection& c : connections_)
    if (c.block || c.pending) return true;
  for (bool drain : end_when_drained_)
    if (drain) return true;
  return false;
}

void ResidentHost::wait_and_serve(uint64_t until_us) {
  std::vector<pollfd> fds;
  std::vector<Connection*> of;
  fds.push_back({listen_fd_, POLLIN, 0});
  of.push_back(nullptr);
  for (Connection& c : connections_) {
    if (c.busy || c.closed) continue;
    fds.push_back({c.fd, POLLIN, 0});
    of.push_back(&c);
  }
  uint64_t now = rm_.now_us();
  int timeout = until_us > now ? static_cast<int>((until_us - now + 999) / 1000) : 0;
  if (!timed_work()) timeout = -1;
  if (poll(fds.data(), fds.size(), timeout) <= 0) return;
  if (fds[0].revents & POLLIN) accept_connection();
  for (std::size_t i = 1; i < fds.size(); ++i)
    if (fds[i].revents) read_from(*of[i]);
  serve_ready();
}

void ResidentHost::accept_connection() {
  int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  PeerCredentials peer;
  if (!peer_credentials(fd, peer) || peer.uid != geteuid()) {  // only this user's programs
    debug_log::write("host", "connection refused: not this user's (uid " + std::to_string(peer.uid) + ")");
    close(fd);
    return;
  }
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
  Connection& c = connections_.emplace_back();
  c.fd = fd;
  c.pid = peer.pid;
  debug_log::write("host", "connection from pid " + std::to_string(peer.pid));
}

void ResidentHost::read_from(Connection& c) {
  char buf[16384];
  ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    c.closed = true;
    return;
  }
  c.in.append(buf, static_cast<std::size_t>(n));
}

bool ResidentHost::may_serve(const Connection&, const Message& msg) {
  return msg.type != Type::run || depth_ == 0;  // programs run only between other requests
}

// Serves every request that may be served now, in the order the connections came.
void ResidentHost::serve_ready() {
  for (bool again = true; again;) {
    again = false;
    for (Connection& c : connections_) {
      if (c.busy || c.closed) continue;
      if (c.block) {
        if (!carry_on_block(c)) c.closed = true;
        if (c.block) continue;  // its next request comes once the block is printed
      }
      if (!c.pending) {
        Message msg;
        switch (c.in.take(msg)) {
          case MessageBuffer::Take::need_more: continue;
          case MessageBuffer::Take::malformed: c.closed = true; continue;
          case MessageBuffer::Take::message: c.pending = std::move(msg); break;
        }
      }
      if (!may_serve(c, *c.pending)) continue;
      Message msg = std::move(*c.pending);
      c.pending.reset();
      serve(c, msg);
      again = true;
    }
  }
}

void ResidentHost::serve(Connection& c, const Message& msg) {
  asked_ = true;
  quiet_ticks_ = 0;  // whatever it asked for may need the clock
  if (debug_log::enabled())
    debug_log::write("host", "pid " + std::to_string(c.pid) + ": " + type_name(msg.type) + ", " +
                                 std::to_string(msg.payload.size()) + " bytes");
  c.busy = true;
  ++depth_;
  bool ok = answer(c, msg);
  --depth_;
  c.busy = false;
  if (!ok) c.closed = true;  // malformed, or the peer has gone
}

bool ResidentHost::held_by_other(const Connection& c, int printer) {
  const Connection* owner = print_owner_[printer];
  if (!owner || owner == &c || owner->closed) return false;
  if (owner->block && owner->block->printer == printer) return true;
  return rm_.now_us() - owner->last_print_us[printer] <= kTurnIdleUs;
}

void ResidentHost::take_turn(Connection& c, int printer) {
  Connection* before = print_owner_[printer];
  // The printout of the program before ends here, not when the printer has rested.
  if (before && before != &c && before->printed_direct[printer]) {
    rm_.end_printout(printer);
    before->printed_direct[printer] = false;
  }
  print_owner_[printer] = &c;
  c.last_print_us[printer] = rm_.now_us();
}

// One character of a program's: at once when the printer (or its print buffer) can take it.
ResidentHost::PrintResult ResidentHost::print_char(Connection& c, int printer, Regs& r) {
  if (held_by_other(c, printer)) return PrintResult::held;
  Machine& m = rm_.machine();
  Regs status = printer_regs(0x02, printer);
  m.int86(0x17, status);
  if (!(status.ah() & printer_bits::kNotBusy) && !(status.ah() & kNotReady)) return PrintResult::busy;
  take_turn(c, printer);
  uint64_t writes = rm_.printer_writes(printer);
  m.int86(0x17, r);
  if (rm_.printer_writes(printer) != writes) c.printed_direct[printer] = true;
  else c.printed_buffered[printer] = true;
  c.last_print_us[printer] = rm_.now_us();
  return (r.ah() & kNotReady) ? PrintResult::failed : PrintResult::taken;
}

// Interrupt 17h: a print call that cannot be taken now is answered "try again"; a status call
// on a printer that another program's printout holds answers busy and not ready.
bool ResidentHost::printer_call_for(Connection& c, const InterruptRequest& req) {
  int printer = req.regs.dx;
  Regs r = req.regs;
  if (r.ah() == 0x00) {
    switch (print_char(c, printer, r)) {
      case PrintResult::busy: return send_all(c.fd, try_again(TryAgain::busy));
      case PrintResult::held: return send_all(c.fd, try_again(TryAgain::held));
      default: break;
    }
  } else if (r.ah() == 0x02 && held_by_other(c, printer)) {
    r.set_ah(kHeldPrinterStatus);
  } else {
    rm_.machine().int86(0x17, r);
  }
  Writer w;
  w.regs(r);
  return send_all(c.fd, w.message(Type::interrupt_reply));
}

bool ResidentHost::carry_on_block(Connection& c) {
  BlockPrint& b = *c.block;
  uint8_t status = 0;
  while (b.accepted < b.bytes.size()) {
    Regs r = printer_regs(0x00, b.printer, static_cast<uint8_t>(b.bytes[b.accepted]));
    PrintResult got = print_char(c, b.printer, r);
    if (got == PrintResult::busy || got == PrintResult::held) return true;  // again at the next tick
    status = r.ah();
    if (got == PrintResult::failed) break;
    ++b.accepted;
  }
  uint32_t accepted = b.accepted;
  c.block.reset();
  return send_all(c.fd, print_reply(accepted, status));
}

bool ResidentHost::answer(Connection& c, const Message& msg) {
  switch (msg.type) {
    case Type::hello: {
      Writer w;
      w.u32(static_cast<uint32_t>(getpid())).u32(static_cast<uint32_t>(geteuid()));
      return send_all(c.fd, w.message(Type::hello_reply));
    }
    case Type::run: return run_program_for(c, msg.payload);
    case Type::interrupt: return interrupt_for(c, msg.payload);
    case Type::print: return print_for(c, msg.payload);
    case Type::print_calls: return print_calls_for(c, msg.payload);
    case Type::key: return key_for(c, msg.payload);
    case Type::read_memory: return read_memory_for(c, msg.payload);
    case Type::write_memory: return write_memory_for(c, msg.payload);
    case Type::printer_query: return report_for(c, msg.payload);
    case Type::cancel: return cancel_for(c, msg.payload);
    default:
      debug_log::write("host", "pid " + std::to_string(c.pid) + ": a reply type sent as a request; closed");
      return false;
  }
}

bool ResidentHost::run_program_for(Connection& c, std::string_view payload) {
  auto req = decode_run(payload);
  if (!req) return false;
  auto program = programs_.find(req->name);
  if (program == programs_.end()) return send_all(c.fd, refusal(Refusal::unknown_program));
  if (!req->folder.empty()) rm_.use_folder(req->folder);
  Connection* outer = output_to_;
  output_to_ = &c;
  int code = run_program(rm_.machine(), program->second, req->tail);
  output_to_ = outer;
  run_ended_ = true;
  Writer w;
  w.u32(static_cast<uint32_t>(code));
  return !c.closed && send_all(c.fd, w.message(Type::run_ended));
}

bool ResidentHost::interrupt_for(Connection& c, std::string_view payload) {
  auto req = decode_interrupt(payload);
  if (!req) return false;
  if (req->vector != 0x17 && req->vector != 0x11) return send_all(c.fd, refusal(Refusal::not_shared));
  if (req->vector == 0x17 && req->regs.dx < 3 && req->regs.ah() < 0x80) return printer_call_for(c, *req);
  Machine& m = rm_.machine();
  Regs r = req->regs;
  FarPtr slot = m.transfer_area().plus(static_cast<uint16_t>(kTextSlot + (depth_ - 1) * kMaxInterruptText));
  // A text at DS:DI inside the one carried (the name the presence query asks for) moves with it.
  auto di_in_text = static_cast<uint16_t>(req->regs.di - req->regs.si);
  bool di_moved = di_in_text < req->text.size();
  if (!req->text.empty()) {
    m.mem().copy_in(slot, req->text.data(), req->text.size());
    r.ds = slot.seg;
    r.si = slot.off;
    if (di_moved) r.di = static_cast<uint16_t>(slot.off + di_in_text);
  }
  m.int86(req->vector, r);
  // The caller's own pointers come back where nobody changed them, not ours.
  if (di_moved && r.di == static_cast<uint16_t>(slot.off + di_in_text)) r.di = req->regs.di;
  if (!req->text.empty() && r.ds == slot.seg && r.si == slot.off) {
    r.ds = req->regs.ds;
    r.si = req->regs.si;
  }
  Writer w;
  w.regs(r);
  return send_all(c.fd, w.message(Type::interrupt_reply));
}

bool ResidentHost::print_for(Connection& c, std::string_view payload) {
  auto req = decode_print(payload);
  if (!req) return false;
  if (req->printer > 2) return send_all(c.fd, print_reply(0, 0x01));  // no such printer: time-out
  c.block = BlockPrint{req->printer, std::move(req->bytes), 0};
  return carry_on_block(c);
}

bool ResidentHost::report_for(Connection& c, std::string_view payload) {
  auto printer = decode_printer_request(payload);
  if (!printer) return false;
  host::TargetReport t = rm_.target(*printer).report();
  PrinterReport r;
  r.status = t.status;
  r.setting = t.setting;
  r.state = t.state;
  r.reason = t.reason;
  r.last_error = t.last_error;
  r.last_error_age_ms = static_cast<uint32_t>(std::min<uint64_t>(t.last_error_age_ms, UINT32_MAX));
  const Connection* owner = print_owner_[*printer];
  for (const host::PrintoutInfo& p : t.printouts) {
    PrinterReport::Printout o;
    o.number = p.number;
    o.flags = static_cast<uint8_t>((p.printing ? PrinterReport::Printout::printing : 0) |
                                   (p.complete ? PrinterReport::Printout::complete : 0));
    o.accepted = static_cast<uint32_t>(p.accepted);
    o.written = static_cast<uint32_t>(p.written);
    o.age_ms = static_cast<uint32_t>(p.age_ms);
    if (!p.complete && owner && !owner->closed) o.pid = static_cast<uint32_t>(owner->pid);
    r.printouts.push_back(o);
  }
  for (const Connection& other : connections_) {
    if (!other.block || other.block->printer != *printer) continue;
    PrinterReport::Printout o;
    o.flags = &other == owner ? PrinterReport::Printout::waiting_room : PrinterReport::Printout::waiting_turn;
    o.accepted = static_cast<uint32_t>(other.block->bytes.size());
    o.written = other.block->accepted;
    o.pid = static_cast<uint32_t>(other.pid);
    r.printouts.push_back(o);
  }
  return send_all(c.fd, encode_printer_report(r));
}

// Drops the printout being printed: what its program still sends, what a print buffer holds
// for the printer, and what the printer's target holds of it.
bool ResidentHost::cancel_for(Connection& c, std::string_view payload) {
  auto printer = decode_printer_request(payload);
  if (!printer) return false;
  int n = *printer;
  debug_log::write("host", "pid " + std::to_string(c.pid) + " cancels the printout on LPT" + std::to_string(n + 1));
  if (Connection* owner = print_owner_[n]; owner && owner->block && owner->block->printer == n) {
    uint32_t accepted = owner->block->accepted;
    owner->block.reset();
    if (!send_all(owner->fd, print_reply(accepted, kCancelledPrintStatus))) owner->closed = true;
  }
  print_owner_[n] = nullptr;
  Machine& m = rm_.machine();
  Regs q = printer_regs(kBufferQuery, n);
  m.int86(0x17, q);
  if (q.ah() == 0 && (q.al() & print_buffer::status_bits::kDone)) {
    Regs clear = printer_regs(kBufferClear, n);
    m.int86(0x17, clear);
  }
  end_when_drained_[n] = false;
  rm_.target(n).cancel();
  return send_all(c.fd, encode_header(Type::cancel_done, 0));
}

// Calls a program made, most of them answered already on its side from the room this host gave
// it: each is made as the program made it, and the answer tells how much room is left.
bool ResidentHost::print_calls_for(Connection& c, std::string_view payload) {
  auto req = decode_print(payload);
  if (!req) return false;
  Machine& m = rm_.machine();
  int printer = req->printer;
  if (printer > 2) return false;
  Regs r;
  for (char ch : req->bytes) {
    r = printer_regs(0x00, printer, static_cast<uint8_t>(ch));
    // The room was this program's, behind its own printout: only a change made meanwhile by
    // another (the buffer switched off or cleared) makes a call that cannot be taken at once,
    // and that one waits here as on the PC.
    PrintResult got = print_char(c, printer, r);
    if (got == PrintResult::busy || got == PrintResult::held) m.int86(0x17, r);
  }
  // Room behind another program's printout is not this program's to use.
  uint32_t room = print_room_ && !held_by_other(c, printer) ? print_room_(m, static_cast<uint16_t>(printer)) : 0;
  Writer w;
  w.regs(r).u32(room);
  return send_all(c.fd, w.message(Type::print_calls_reply));
}

bool ResidentHost::key_for(Connection& c, std::string_view payload) {
  auto req = decode_key(payload);
  if (!req) return false;
  Machine& m = rm_.machine();
  Memory& mem = m.mem();
  // The host has no keyboard of its own: the modifiers are held just for this key.
  FarPtr flags = bios_data(bda::kKbdFlags);
  mem.write8(flags, mem.read8(flags) & static_cast<uint8_t>(~shift::kHeld));
  watched_scan_ = req->scan;
  bios_saw_key_ = false;
  m.keyboard().press(m, KeyStroke{req->scan, req->ascii, req->shifts});
  bool taken = !bios_saw_key_;
  watched_scan_ = 0;
  // Whatever the BIOS stored belongs to the program on the terminal, which gets the key itself.
  mem.write16(bios_data(bda::kKbdHead), mem.read16(bios_data(bda::kKbdTail)));
  Writer w;
  w.u8(taken ? 1 : 0);
  return send_all(c.fd, w.message(Type::key_reply));
}

bool ResidentHost::read_memory_for(Connection& c, std::string_view payload) {
  auto req = decode_read_memory(payload);
  if (!req) return false;
  if (!in_address_space(req->seg, req->off, req->length)) return send_all(c.fd, refusal(Refusal::out_of_bounds));
  std::string bytes(req->length, '\0');
  rm_.machine().mem().copy_out(bytes.data(), {req->seg, req->off}, bytes.size());
  Writer w;
  w.bytes(bytes);
  return send_all(c.fd, w.message(Type::memory_bytes));
}

bool ResidentHost::write_memory_for(Connection& c, std::string_view payload) {
  auto req = decode_write_memory(payload);
  if (!req) return false;
  // The block's own size: a whole 64 KB does not fit the request's 16-bit length.
  if (!in_address_space(req->seg, req->off, static_cast<uint32_t>(req->bytes.size())))
    return send_all(c.fd, refusal(Refusal::out_of_bounds));
  rm_.machine().mem().copy_in({req->seg, req->off}, req->bytes.data(), req->bytes.size());
  return send_all(c.fd, encode_header(Type::write_done, 0));
}

// A program's printout ends with its connection: at once where it printed on the printer
// itself, once the print buffer has fed the printer everything where it printed into one.
void ResidentHost::end_printouts_of(Connection& c) {
  for (int n = 0; n < 3; ++n) {
    if (c.printed_direct[n]) rm_.end_printout(n);
    if (c.printed_buffered[n]) end_when_drained_[n] = true;
    if (print_owner_[n] == &c) print_owner_[n] = nullptr;
  }
}

void ResidentHost::end_drained_printouts() {
  for (int n = 0; n < 3; ++n) {
    if (!end_when_drained_[n]) continue;
    Regs q = printer_regs(kBufferQuery, n);
    rm_.machine().int86(0x17, q);
    bool buffered = q.ah() == 0 && (q.al() & print_buffer::status_bits::kDone);
    if (buffered && q.bx != 0) continue;
    rm_.end_printout(n);
    end_when_drained_[n] = false;
  }
}

void ResidentHost::drop_closed() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->closed && !it->busy) {
      debug_log::write("host", "pid " + std::to_string(it->pid) + " disconnected");
      end_printouts_of(*it);
      if (output_to_ == &*it) output_to_ = nullptr;
      close(it->fd);
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pc::link
