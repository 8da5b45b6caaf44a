// The client side of the protocol.
#include "pc/link/link_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include "pc/link/channel.h"
#include "pc/link/protocol.h"
#include "pc/link/runtime_folder.h"

namespace pc::link {

std::unique_ptr<LinkClient> LinkClient::connect(const std::string& folder, ConnectResult* result) {
  ConnectResult res = ConnectResult::failed;
  std::unique_ptr<LinkClient> client;
  std::string error;
  bool missing = false;
  if (prepare_runtime_folder(folder, FolderUse::check_only, error, &missing)) {
    int fd = -1;
    res = connect_socket(socket_path(folder), fd);
    if (res == ConnectResult::connected) {
      PeerCredentials peer;
      client = std::make_unique<LinkClient>(fd);
      // Only a host of our own user is spoken to.
      if (!peer_credentials(fd, peer) || peer.uid != geteuid() || !client->hello()) {
        client.reset();
        res = ConnectResult::failed;
      }
    }
  } else if (missing) {
    res = ConnectResult::absent;
  }
  if (result) *result = res;
  return client;
}

LinkClient::LinkClient(int fd) : fd_(fd) {}
LinkClient::~LinkClient() { close(fd_); }

bool LinkClient::exchange(const std::string& request, Type reply, std::string& payload) {
  Message m;
  if (!send_all(fd_, request) || !receive(fd_, m) || m.type != reply) return false;
  payload = std::move(m.payload);
  return true;
}

bool LinkClient::hello() {
  // A host that is ending may have taken the connection without answering it.
  timeval limit{5, 0}, none{0, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string p;
  bool answered = exchange(encode_header(Type::hello, 0), Type::hello_reply, p);
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
  if (!answered) return false;
  Reader rd(p);
  uint32_t pid = 0, uid = 0;
  if (!rd.u32(pid) || !rd.u32(uid)) return false;
  host_pid_ = static_cast<pid_t>(pid);
  return uid == geteuid();
}

bool LinkClient::interrupt(uint8_t vector, Regs& r, std::string_view text) {
  InterruptRequest req{vector, r, std::string(text.substr(0, kMaxInterruptText))};
  std::string p;
  if (!exchange(encode_interrupt(req), Type::interrupt_reply, p)) return false;
  Reader rd(p);
  return rd.regs(r);
}

bool LinkClient::printer_report(uint8_t printer, PrinterReport& out) {
  std::string p;
  if (!exchange(encode_printer_request(Type::printer_query, printer), Type::printer_report, p)) return false;
  auto r = decode_printer_report(p);
  if (!r) return false;
  out = std::move(*r);
  return true;
}

bool LinkClient::job_action(const JobActionRequest& req, uint32_t& count) {
  std::string p;
  if (!exchange(encode_job_action(req), Type::job_action_done, p)) return false;
  Reader rd(p);
  return rd.u32(count) && rd.at_end();
}

bool LinkClient::print(uint16_t printer, std::string_view bytes, uint32_t& accepted, uint8_t& status) {
  std::string p;
  if (!exchange(encode_print(printer, bytes), Type::print_reply, p)) return false;
  Reader rd(p);
  return rd.u32(accepted) && rd.u8(status);
}

bool LinkClient::print_calls(uint16_t printer, std::string_view bytes, Regs& last, uint32_t& room) {
  std::string p;
  if (!exchange(encode_print(printer, bytes, Type::print_calls), Type::print_calls_reply, p)) return false;
  Reader rd(p);
  return rd.regs(last) && rd.u32(room) && rd.at_end();
}

bool LinkClient::run(std::string_view name, std::string_view tail, std::string_view folder, const OutputSink& out,
                     int& code) {
  if (!send_all(fd_, encode_run(name, tail, folder))) return false;
  for (;;) {
    Message m;
    if (!receive(fd_, m)) return false;
    if (m.type == Type::output) {
      Reader rd(m.payload);
      uint8_t handle = 0;
      if (!rd.u8(handle)) return false;
      out(handle, rd.rest());
    } else if (m.type == Type::run_ended) {
      Reader rd(m.payload);
      uint32_t c = 0;
      if (!rd.u32(c)) return false;
      code = static_cast<int>(c);
      return true;
    } else {
      return false;  // refused: the host has no such program
    }
  }
}

bool LinkClient::offer_key(KeyStroke k, bool& taken) {
  std::string p;
  if (!exchange(encode_key({k.scan, k.ascii, k.shifts}), Type::key_reply, p)) return false;
  Reader rd(p);
  uint8_t t = 0;
  if (!rd.u8(t)) return false;
  taken = t != 0;
  return true;
}

bool LinkClient::read_memory(FarPtr at, uint16_t length, std::string& out) {
  return exchange(encode_memory(Type::read_memory, at.seg, at.off, length, {}), Type::memory_bytes, out);
}

bool LinkClient::write_memory(FarPtr at, std::string_view bytes) {
  std::string p;
  return exchange(encode_memory(Type::write_memory, at.seg, at.off, 0, bytes), Type::write_done, p);
}

}  // namespace pc::link
