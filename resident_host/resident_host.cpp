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

#include "pc/calls/printer_status.h"
#include "pc/machine/address_map.h"
#include "pc/machine/keyboard.h"
#include "resident_host/arena_residents.h"
#include "pc/link/unix_socket.h"

namespace pc::link {

namespace {

// Printer status bits that end a print request: time-out, I/O error, out of paper.
constexpr uint8_t kPrintFailed = pc::printer_bits::kTimeOut | pc::printer_bits::kIoError | pc::printer_bits::kPaperOut;
// Where the host's BIOS keyboard interrupt is watched from, apart from the BIOS's own slots.
constexpr FarPtr kKeyboardWatch{kBiosRomSeg, 0xD010};
// Where a forwarded query's text is placed: the idle process's transfer area, one slot per
// request being served (one may come inside another's wait).
constexpr uint16_t kTextSlot = 0x7000;
constexpr auto kSendTimeout = timeval{2, 0};

std::string refusal(Refusal why) {
  Writer w;
  w.u16(static_cast<uint16_t>(why));
  return w.message(Type::refused);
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
  while (!should_end()) {
    serve_ready();
    drop_closed();
    if (should_end()) break;
    m.wait_for_interrupt();  // serves connections until the next tick, then runs the tick
  }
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

void ResidentHost::wait_and_serve(uint64_t until_us) {
  rm_.flush_printers();
  std::vector<pollfd> fds;
  std::vector<Connection*> of;
  fds.push_back({listen_fd_, POLLIN, 0});
  of.push_back(nullptr);
  for (Connection& c : connections_) {
    if (c.busy || c.closed || c.pending) continue;
    fds.push_back({c.fd, POLLIN, 0});
    of.push_back(&c);
  }
  uint64_t now = rm_.now_us();
  uint64_t wake = until_us;
  if (uint64_t rest = rm_.rest_printers(); rest && rest < wake) wake = rest;
  int timeout = wake > now ? static_cast<int>((wake - now + 999) / 1000) : 0;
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
    close(fd);
    return;
  }
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
  connections_.emplace_back().fd = fd;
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

bool ResidentHost::is_print(const Message& msg) const {
  if (msg.type == Type::print) return true;
  if (msg.type != Type::interrupt || msg.payload.size() < 1 + kRegsBytes) return false;
  auto vector = static_cast<uint8_t>(msg.payload[0]);
  auto ah = static_cast<uint8_t>(msg.payload[2]);  // AX's high byte, after the vector byte
  return vector == 0x17 && ah == 0x00;
}

bool ResidentHost::may_serve(const Connection& c, const Message& msg) {
  if (msg.type == Type::run) return depth_ == 0;  // programs run only between other requests
  if (!is_print(msg) || !print_owner_ || print_owner_ == &c) return true;
  const Connection& owner = *print_owner_;
  bool owner_done = owner.closed || (!owner.busy && rm_.now_us() - owner.last_print_us > kTurnIdleUs);
  return owner_done;
}

// Serves every request that may be served now, in the order the connections came.
void ResidentHost::serve_ready() {
  for (bool again = true; again;) {
    again = false;
    for (Connection& c : connections_) {
      if (c.busy || c.closed) continue;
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
  c.busy = true;
  ++depth_;
  if (is_print(msg)) print_owner_ = &c;
  bool ok = answer(c, msg);
  if (is_print(msg)) c.last_print_us = rm_.now_us();
  --depth_;
  c.busy = false;
  if (!ok) c.closed = true;  // malformed, or the peer has gone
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
    case Type::key: return key_for(c, msg.payload);
    case Type::read_memory: return read_memory_for(c, msg.payload);
    case Type::write_memory: return write_memory_for(c, msg.payload);
    default: return false;  // a reply type sent as a request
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
  Machine& m = rm_.machine();
  uint32_t accepted = 0;
  uint8_t status = 0;
  for (char ch : req->bytes) {
    Regs r;
    r.set_ah(0x00);
    r.set_al(static_cast<uint8_t>(ch));
    r.dx = req->printer;
    m.int86(0x17, r);
    status = r.ah();
    if (status & kPrintFailed) break;
    ++accepted;
  }
  Writer w;
  w.u32(accepted).u8(status);
  return send_all(c.fd, w.message(Type::print_reply));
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
  if (!in_address_space(req->seg, req->off, static_cast<uint32_t>(req->bytes.size()))) return send_all(c.fd, refusal(Refusal::out_of_bounds));
  rm_.machine().mem().copy_in({req->seg, req->off}, req->bytes.data(), req->bytes.size());
  return send_all(c.fd, encode_header(Type::write_done, 0));
}

void ResidentHost::drop_closed() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->closed && !it->busy) {
      if (print_owner_ == &*it) print_owner_ = nullptr;
      if (output_to_ == &*it) output_to_ = nullptr;
      close(it->fd);
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pc::link
