// A program's connection to the resident host: one request at a time, each answered before the
// next is sent. Every call returns false when the host has gone; the caller then works alone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pc/machine/keyboard.h"
#include "pc/link/protocol.h"
#include "pc/link/unix_socket.h"
#include "pc/machine/regs.h"

namespace pc::link {

// Output of a program the host runs: standard output (1) or error (2), in code page 437.
using OutputSink = std::function<void(int handle, std::string_view bytes)>;

class LinkClient {
 public:
  // The host whose socket lies in `folder`, when one runs and answers as this user's; null
  // otherwise, with `result` saying why (absent, stale, failed).
  static std::unique_ptr<LinkClient> connect(const std::string& folder, ConnectResult* result = nullptr);

  explicit LinkClient(int fd);
  ~LinkClient();
  LinkClient(const LinkClient&) = delete;
  LinkClient& operator=(const LinkClient&) = delete;

  pid_t host_pid() const { return host_pid_; }

  // Runs interrupt `vector` on the host's machine. `text` is placed in the host's memory and
  // DS:SI pointed at it for the call; DS:SI come back as they were when the host left them there.
  bool interrupt(uint8_t vector, Regs& r, std::string_view text = {});
  // A printer's target, state and jobs.
  bool printer_report(uint8_t printer, PrinterReport& out);
  // Cancels or retries jobs; `count` says how many it found.
  bool job_action(const JobActionRequest& req, uint32_t& count);
  // Adds `bytes` to this connection's printout on `printer`, a job of the host's; `accepted`
  // counts the bytes taken (all, or none with the reason in `status`: no printer there, a job
  // that cannot be written, kCancelledPrintStatus).
  bool print(uint16_t printer, std::string_view bytes, uint32_t& accepted, uint8_t& status);
  // Makes a program's print calls (17h 00h) for `printer` on the host, one for each byte, whatever
  // they answer; `last` is the answer of the last one and `room` how many more the host takes
  // at once, each answering as that one did.
  bool print_calls(uint16_t printer, std::string_view bytes, Regs& last, uint32_t& room);
  // Runs a program of the host by name with a DOS command tail, its current directory in
  // `folder` (a Linux path; empty: none); its output goes to `out`.
  bool run(std::string_view name, std::string_view tail, std::string_view folder, const OutputSink& out, int& code);
  // Offers a key to the host's keyboard interrupt; `taken` when a resident took it.
  bool offer_key(KeyStroke k, bool& taken);
  bool read_memory(FarPtr at, uint16_t length, std::string& out);
  bool write_memory(FarPtr at, std::string_view bytes);

 private:
  bool hello();
  bool exchange(const std::string& request, Type reply, std::string& payload);

  int fd_;
  pid_t host_pid_ = 0;
};

}  // namespace pc::link
