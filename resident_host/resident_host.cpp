// The resident host's loop and its answers to each request.
#include "resident_host/resident_host.h"

#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "pc/calls/printer_status.h"
#include "pc/log/debug_log.h"
#include "pc/link/unix_socket.h"
#include "pc/machine/address_map.h"
#include "pc/machine/keyboard.h"
#include "resident_host/arena_residents.h"
#include "resident_host/job_feeder.h"

namespace pc::link {

namespace {

// Where the host's BIOS keyboard interrupt is watched from, apart from the BIOS's own slots.
constexpr FarPtr kKeyboardWatch{kBiosRomSeg, 0xD010};
// Where a forwarded query's text is placed: the idle process's transfer area, one slot per
// request being served (one may come inside another's wait).
constexpr uint16_t kTextSlot = 0x7000;
// What a print call into a job answers: taken by a printer that is ready; and, when the job
// cannot be written (a full disk), not taken, out of paper.
constexpr uint8_t kJobTaken = printer_bits::kReady;
constexpr uint8_t kJobNotWritten = printer_bits::kOutOfPaper | printer_bits::kNotTaken;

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

std::string print_reply(uint32_t accepted, uint8_t status) {
  Writer w;
  w.u32(accepted).u8(status);
  return w.message(Type::print_reply);
}

}  // namespace

ResidentHost::ResidentHost(int listen_fd, HostPlace place, Programs programs, const host::PlatformSettings& settings)
    : listen_fd_(listen_fd), place_(std::move(place)), programs_(std::move(programs)), rm_(settings) {
  std::string error;
  if (!store_.open(place_.jobs, error)) {
    // Another host keeps that folder (one of another login's runtime folder): this one keeps its
    // jobs beside its socket.
    std::string beside = place_.socket.substr(0, place_.socket.rfind('/')) + "/jobs", again;
    if (beside == place_.jobs || !store_.open(beside, again)) throw std::runtime_error(error);
    debug_log::write("host", error + ": its jobs are kept in " + beside);
  }
  feeder_ = std::make_unique<JobFeeder>(rm_, store_);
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
    send_to(*output_to_, w.message(Type::output));
  });
  // The BIOS's keyboard handler, watched: a key that gets there was not taken by a resident.
  bios_keyboard_ = m.vector(0x09);
  m.set_vector(0x09, m.install_entry(kKeyboardWatch, [this](Machine& mm, Regs& r, FarPtr) {
    if (watched_scan_ && mm.in(0x60) == watched_scan_) bios_saw_key_ = true;
    mm.call_far(bios_keyboard_, r);
  }));
}

void ResidentHost::set_print_room(PrintRoom room) { feeder_->set_print_room(std::move(room)); }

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
    end_idle_printouts();
    switch (feeder_->feed()) {
      case JobFeeder::Again::at_the_tick: feed_again_ms_ = -1; break;
      case JobFeeder::Again::soon: feed_again_ms_ = kFeedAgainMs; break;
      case JobFeeder::Again::now: feed_again_ms_ = 0; break;
    }
  }
  std::size_t held = store_.jobs().size();  // all of them held: the others were printed first
  debug_log::write("host", "nothing resident any more: ending" +
                               (held ? ", " + std::to_string(held) + " held jobs left in " + store_.folder() : ""));
  remove_socket();
}

bool ResidentHost::should_end() {
  if (depth_ > 0 || anything_resident(rm_.machine())) return false;
  for (const Connection& c : connections_)
    if (!c.closed && c.out.pending()) return false;  // its last replies are written first
  if (store_.busy()) return false;  // its jobs are printed first; held ones wait on disk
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

// Ticks are needed while a print buffer feeds or waits after an error, and while a job is to be
// printed or a printout may end by the clock. After kQuietTicks ticks without a printer call,
// and with none of that, the host sleeps until a connection wakes it.
bool ResidentHost::timed_work() {
  Machine& m = rm_.machine();
  uint64_t ticks = m.ticks_raised(), calls = rm_.printer_calls();
  if (calls != seen_printer_calls_) quiet_ticks_ = 0;
  else quiet_ticks_ += ticks - seen_ticks_;
  seen_ticks_ = ticks;
  seen_printer_calls_ = calls;
  if (!asked_ || depth_ > 0 || quiet_ticks_ < kQuietTicks) return true;  // a program it runs may wait on the clock
  if (feeder_->active()) return true;
  for (const Connection& c : connections_) {
    if (c.pending) return true;
    for (uint32_t job : c.job)
      if (job) return true;
  }
  return false;
}

// A connection is read while it is not being served and its client keeps up with its replies;
// it is written to while replies wait for it.
void ResidentHost::wait_and_serve(uint64_t until_us) {
  std::vector<pollfd> fds;
  std::vector<Connection*> of;
  fds.push_back({listen_fd_, POLLIN, 0});
  of.push_back(nullptr);
  uint64_t now = rm_.now_us();
  int timeout = until_us > now ? static_cast<int>((until_us - now + 999) / 1000) : 0;
  if (feed_again_ms_ >= 0 && depth_ == 0) timeout = std::min(timeout, feed_again_ms_);
  if (!timed_work()) timeout = -1;
  for (Connection& c : connections_) {
    if (c.closed) continue;
    short events = 0;
    if (!c.busy && c.out.size() < kQueueBound) events |= POLLIN;
    if (c.out.pending()) {
      events |= POLLOUT;
      uint64_t drop_at = c.out.stalled_since_us() + kSilentClientUs;
      int until_drop = drop_at > now ? static_cast<int>((drop_at - now + 999) / 1000) : 0;
      timeout = timeout < 0 ? until_drop : std::min(timeout, until_drop);
    }
    if (!events) continue;
    fds.push_back({c.fd, events, 0});
    of.push_back(&c);
  }
  int ready = poll(fds.data(), fds.size(), timeout);
  drop_silent();
  if (ready <= 0) return;
  if (fds[0].revents & POLLIN) accept_connection();
  for (std::size_t i = 1; i < fds.size(); ++i) {
    Connection& c = *of[i];
    // A hang-up is found by the write too, also while the connection is being served.
    bool writable = fds[i].revents & (POLLOUT | POLLERR | POLLHUP);
    if (writable && c.out.pending() && c.out.flush(c.fd, rm_.now_us()) == OutputQueue::Sent::peer_gone) c.closed = true;
    if ((fds[i].revents & ~POLLOUT) && !c.busy && !c.closed) read_from(c);
  }
  serve_ready();
}

// A client that has let its replies wait for the time-out is not reading any more.
void ResidentHost::drop_silent() {
  uint64_t now = rm_.now_us();
  for (Connection& c : connections_) {
    if (c.closed || !c.out.pending() || now - c.out.stalled_since_us() < kSilentClientUs) continue;
    debug_log::write("host", "pid " + std::to_string(c.pid) + " read nothing for " +
                                 std::to_string(kSilentClientUs / 1'000'000) + " s of " + std::to_string(c.out.size()) +
                                 " bytes of replies: dropped");
    c.closed = true;
  }
}

bool ResidentHost::send_to(Connection& c, std::string_view bytes) {
  if (c.closed) return false;
  if (c.out.send(c.fd, bytes, rm_.now_us()) == OutputQueue::Sent::peer_gone) c.closed = true;
  return !c.closed;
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
      if (c.busy || c.closed || c.out.size() >= kQueueBound) continue;  // it is not reading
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

// A program's characters for `printer` go into its job there, begun with the first of them.
ResidentHost::Taken ResidentHost::take_printout(Connection& c, int printer, std::string_view bytes) {
  if (bytes.empty()) return Taken::taken;
  uint64_t now = rm_.now_us();
  end_if_idle(c, printer, now);  // the host may have slept since (a cancelled printout keeps no clock)
  c.last_print_us[printer] = now;
  if (c.cancelled[printer]) return Taken::cancelled;  // the rest of a cancelled printout goes too
  std::string error;
  if (!c.job[printer]) c.job[printer] = store_.begin(printer, c.pid, error);
  if (!c.job[printer] || !store_.append(c.job[printer], bytes, error)) {
    debug_log::write("host", "pid " + std::to_string(c.pid) + ": " + error);
    return Taken::failed;
  }
  c.form_feed_last[printer] = bytes.back() == '\f';
  return Taken::taken;
}

void ResidentHost::end_printout(Connection& c, int printer) {
  if (c.job[printer]) store_.complete(c.job[printer]);
  c.job[printer] = 0;
  c.cancelled[printer] = false;
}

// The end-of-printout rule: a form feed and then nothing for 2 s, or 5 s of nothing.
void ResidentHost::end_if_idle(Connection& c, int printer, uint64_t now) {
  if (!c.job[printer] && !c.cancelled[printer]) return;
  uint64_t rest = c.form_feed_last[printer] ? host::PrinterTarget::kFormFeedRestUs : host::PrinterTarget::kRestUs;
  if (now - c.last_print_us[printer] >= rest) end_printout(c, printer);
}

void ResidentHost::end_idle_printouts() {
  uint64_t now = rm_.now_us();
  for (Connection& c : connections_)
    for (int n = 0; n < 3; ++n) end_if_idle(c, n, now);
}

// Interrupt 17h: a print call goes into the program's job; a status or initialising call is
// answered by the job store, a printer that is always ready. A printer that is not there is
// asked itself, and answers so.
bool ResidentHost::printer_call_for(Connection& c, const InterruptRequest& req) {
  int printer = req.regs.dx;
  Regs r = req.regs;
  if (!rm_.target(printer).present()) {
    rm_.machine().int86(0x17, r);
  } else if (r.ah() == 0x00) {
    Taken t = take_printout(c, printer, std::string(1, static_cast<char>(r.al())));
    r.set_ah(t == Taken::failed ? kJobNotWritten : kJobTaken);
  } else {
    r.set_ah(kJobTaken);
  }
  Writer w;
  w.regs(r);
  return send_to(c, w.message(Type::interrupt_reply));
}

bool ResidentHost::answer(Connection& c, const Message& msg) {
  switch (msg.type) {
    case Type::hello: {
      Writer w;
      w.u32(static_cast<uint32_t>(getpid())).u32(static_cast<uint32_t>(geteuid()));
      return send_to(c, w.message(Type::hello_reply));
    }
    case Type::run: return run_program_for(c, msg.payload);
    case Type::interrupt: return interrupt_for(c, msg.payload);
    case Type::print: return print_for(c, msg.payload);
    case Type::print_calls: return print_calls_for(c, msg.payload);
    case Type::key: return key_for(c, msg.payload);
    case Type::read_memory: return read_memory_for(c, msg.payload);
    case Type::write_memory: return write_memory_for(c, msg.payload);
    case Type::printer_query: return report_for(c, msg.payload);
    case Type::job_action: return job_action_for(c, msg.payload);
    default:
      debug_log::write("host", "pid " + std::to_string(c.pid) + ": a reply type sent as a request; closed");
      return false;
  }
}

bool ResidentHost::run_program_for(Connection& c, std::string_view payload) {
  auto req = decode_run(payload);
  if (!req) return false;
  auto program = programs_.find(req->name);
  if (program == programs_.end()) return send_to(c, refusal(Refusal::unknown_program));
  if (!req->folder.empty()) rm_.use_folder(req->folder);
  Connection* outer = output_to_;
  output_to_ = &c;
  feeder_->before_run();
  int code = run_program(rm_.machine(), program->second, req->tail);
  feeder_->after_run();
  output_to_ = outer;
  run_ended_ = true;
  if (!anything_resident(rm_.machine())) tell_jobs_left(c, req->name);
  Writer w;
  w.u32(static_cast<uint32_t>(code));
  return !c.closed && send_to(c, w.message(Type::run_ended));
}

// The run removed the last resident: its caller is told what the host still has to print, and
// which jobs it leaves on disk held.
void ResidentHost::tell_jobs_left(Connection& c, const std::string& program) {
  std::size_t held = 0, left = 0;
  for (const auto& [number, j] : store_.jobs()) ++(j.state == JobState::held ? held : left);
  auto jobs = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " job" : " jobs"); };
  std::string text;
  if (left)
    text += program + ": the resident host stays until " + jobs(left) + " of its printers " +
            (left == 1 ? "is" : "are") + " printed (splc jobs lists them)\r\n";
  if (held)
    text += program + ": " + jobs(held) + " held in " + store_.folder() + (held == 1 ? " stays" : " stay") +
            " there for the next resident host (splc jobs lists them then)\r\n";
  if (text.empty() || c.closed) return;
  Writer w;
  w.u8(2).bytes(text);
  send_to(c, w.message(Type::output));
}

bool ResidentHost::interrupt_for(Connection& c, std::string_view payload) {
  auto req = decode_interrupt(payload);
  if (!req) return false;
  if (req->vector != 0x17 && req->vector != 0x11) return send_to(c, refusal(Refusal::not_shared));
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
  return send_to(c, w.message(Type::interrupt_reply));
}

// A block of `splc print`: into its job, at once.
bool ResidentHost::print_for(Connection& c, std::string_view payload) {
  auto req = decode_print(payload);
  if (!req) return false;
  if (req->printer > 2 || !rm_.target(req->printer).present())
    return send_to(c, print_reply(0, printer_bits::kTimeOut));  // no such printer
  switch (take_printout(c, req->printer, req->bytes)) {
    case Taken::taken: return send_to(c, print_reply(static_cast<uint32_t>(req->bytes.size()), kJobTaken));
    case Taken::cancelled: return send_to(c, print_reply(0, kCancelledPrintStatus));
    case Taken::failed: break;
  }
  return send_to(c, print_reply(0, kJobNotWritten));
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
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const auto& [number, j] : store_.jobs()) {
    if (j.printer != *printer) continue;
    PrinterReport::JobEntry e;
    e.number = number;
    e.state = static_cast<uint8_t>(j.state);
    e.complete = j.complete;
    e.size = static_cast<uint32_t>(std::min<uint64_t>(j.size, UINT32_MAX));
    e.sent = static_cast<uint32_t>(std::min<uint64_t>(j.sent, UINT32_MAX));
    e.age_s = static_cast<uint32_t>(std::max<int64_t>(0, now - j.begun_s));
    e.pid = static_cast<uint32_t>(j.pid);
    e.reason = j.reason;
    r.jobs.push_back(std::move(e));
  }
  return send_to(c, encode_printer_report(r));
}

// Drops a job wherever it is: what its program still sends, what a print buffer and the
// printer hold of it, and its files.
uint32_t ResidentHost::cancel_job(uint32_t number) {
  Job* j = store_.find(number);
  if (!j) return 0;
  int n = j->printer;
  for (Connection& c : connections_) {
    if (c.job[n] != number) continue;
    c.job[n] = 0;
    c.cancelled[n] = true;
  }
  feeder_->cancel(number);
  return 1;
}

bool ResidentHost::job_action_for(Connection& c, std::string_view payload) {
  auto req = decode_job_action(payload);
  if (!req) return false;
  debug_log::write("host", "pid " + std::to_string(c.pid) + ": " + (req->action == JobAction::cancel ? "cancel" : "retry") +
                               " job " + std::to_string(req->number) + " of LPT" + std::to_string(req->printer + 1));
  // Without a number: cancel the printer's first job, retry every held one.
  std::vector<uint32_t> chosen;
  for (const auto& [number, j] : store_.jobs()) {
    bool named = req->number ? number == req->number : j.printer == req->printer;
    if (!named) continue;
    if (req->action == JobAction::retry && j.state != JobState::held) continue;
    chosen.push_back(number);
    if (req->action == JobAction::cancel && !req->number) break;
  }
  uint32_t done = 0;
  for (uint32_t number : chosen) done += req->action == JobAction::cancel ? cancel_job(number) : store_.retry(number);
  Writer w;
  w.u32(done);
  return send_to(c, w.message(Type::job_action_done));
}

// Calls a program made, answered already on its side from the room this host gave it: they go
// into its job, and the answer gives it room again. To a printer that is not there each call is
// made, and answers as that printer does.
bool ResidentHost::print_calls_for(Connection& c, std::string_view payload) {
  auto req = decode_print(payload);
  if (!req) return false;
  int printer = req->printer;
  if (printer > 2) return false;
  Regs r = printer_regs(0x00, printer);
  uint32_t room = 0;
  if (!rm_.target(printer).present()) {
    for (char ch : req->bytes) {
      r = printer_regs(0x00, printer, static_cast<uint8_t>(ch));
      rm_.machine().int86(0x17, r);
    }
  } else if (take_printout(c, printer, req->bytes) == Taken::failed) {
    r.set_ah(kJobNotWritten);
  } else {
    r.set_ah(kJobTaken);
    room = kJobRoom;
  }
  Writer w;
  w.regs(r).u32(room);
  return send_to(c, w.message(Type::print_calls_reply));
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
  return send_to(c, w.message(Type::key_reply));
}

bool ResidentHost::read_memory_for(Connection& c, std::string_view payload) {
  auto req = decode_read_memory(payload);
  if (!req) return false;
  if (!in_address_space(req->seg, req->off, req->length)) return send_to(c, refusal(Refusal::out_of_bounds));
  std::string bytes(req->length, '\0');
  rm_.machine().mem().copy_out(bytes.data(), {req->seg, req->off}, bytes.size());
  Writer w;
  w.bytes(bytes);
  return send_to(c, w.message(Type::memory_bytes));
}

bool ResidentHost::write_memory_for(Connection& c, std::string_view payload) {
  auto req = decode_write_memory(payload);
  if (!req) return false;
  // The block's own size: a whole 64 KB does not fit the request's 16-bit length.
  if (!in_address_space(req->seg, req->off, static_cast<uint32_t>(req->bytes.size())))
    return send_to(c, refusal(Refusal::out_of_bounds));
  rm_.machine().mem().copy_in({req->seg, req->off}, req->bytes.data(), req->bytes.size());
  return send_to(c, encode_header(Type::write_done, 0));
}

void ResidentHost::drop_closed() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->closed && !it->busy) {
      debug_log::write("host", "pid " + std::to_string(it->pid) + " disconnected");
      for (int n = 0; n < 3; ++n) end_printout(*it, n);  // a program's printout ends with it
      if (output_to_ == &*it) output_to_ = nullptr;
      close(it->fd);
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pc::link
