// The resident host: one background process per user that keeps the machine-wide part of the
// PC while something stays resident. It runs programs that change that part (a print buffer
// installing, showing its status, going away), runs the printer service and the suite's query
// for programs on their terminals, and offers their hot keys to its keyboard interrupt. One
// thread; poll() wakes it for a connection or the next timer tick.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>

#include "pc/host/settings.h"
#include "pc/link/channel.h"
#include "resident_host/resident_machine.h"
#include "pc/machine/runner.h"

namespace pc::link {

// The programs a host can run, by name.
using Programs = std::map<std::string, ProgramMain, std::less<>>;

struct HostPlace {
  std::string socket;  // where it listens
  std::string lock;    // the lock that starts and ends hosts take
};

class ResidentHost {
 public:
  // `listen_fd` listens at `place.socket`; the host owns it from now on.
  ResidentHost(int listen_fd, HostPlace place, Programs programs, const host::PlatformSettings& settings);
  ~ResidentHost();
  ResidentHost(const ResidentHost&) = delete;
  ResidentHost& operator=(const ResidentHost&) = delete;

  // Serves until nothing is resident any more; then the socket is removed.
  void serve();

  // A program's turn at the printers ends when it has printed nothing for this long (or when it
  // disconnects); until then another program's print calls wait.
  static constexpr uint64_t kTurnIdleUs = 3'000'000;
  // A host that nobody has asked anything ends after this long with nothing resident.
  static constexpr uint64_t kStartGraceUs = 10'000'000;

 private:
  struct Connection {
    int fd = -1;
    MessageBuffer in;
    std::optional<Message> pending;  // a request that must wait (another program's print turn)
    bool busy = false;               // one of its requests is being served
    bool closed = false;
    uint64_t last_print_us = 0;
  };

  void wait_and_serve(uint64_t until_us);
  void accept_connection();
  void read_from(Connection& c);
  void serve_ready();
  bool may_serve(const Connection& c, const Message& msg);
  bool is_print(const Message& msg) const;
  void serve(Connection& c, const Message& msg);
  bool answer(Connection& c, const Message& msg);
  bool run_program_for(Connection& c, std::string_view payload);
  bool interrupt_for(Connection& c, std::string_view payload);
  bool print_for(Connection& c, std::string_view payload);
  bool key_for(Connection& c, std::string_view payload);
  bool read_memory_for(Connection& c, std::string_view payload);
  bool write_memory_for(Connection& c, std::string_view payload);
  void drop_closed();
  bool should_end();
  void remove_socket();

  int listen_fd_;
  HostPlace place_;
  Programs programs_;
  ResidentMachine rm_;
  std::list<Connection> connections_;  // a list: a connection stays where it is while served
  Connection* print_owner_ = nullptr;
  Connection* output_to_ = nullptr;    // the connection whose program runs now
  int depth_ = 0;                      // requests being served, one inside another's wait
  bool run_ended_ = false;
  bool asked_ = false;                 // a request has come since the start
  uint64_t started_us_ = 0;
  uint8_t watched_scan_ = 0;           // a hot-key candidate being offered to the residents
  bool bios_saw_key_ = false;          // ... and it reached the BIOS: no resident took it
  FarPtr bios_keyboard_;
  dev_t socket_dev_ = 0;
  ino_t socket_ino_ = 0;
};

}  // namespace pc::link
