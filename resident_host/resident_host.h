// The resident host: one background process per user that keeps the machine-wide part of the
// PC while something stays resident. It runs programs that change that part (a print buffer
// installing, showing its status, going away), runs the printer service and the suite's query
// for programs on their terminals, and offers their hot keys to its keyboard interrupt. One
// thread; poll() wakes it for a connection or the next timer tick, and with nothing to time it
// sleeps until a connection comes (its clock catches up when it wakes). No request ever waits
// inside the machine: a print call the printer cannot take now is answered "try again" (or,
// for a whole block of `splc print`, carried on at the next tick), so every connection is
// answered at once whatever a printer does.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>

#include "pc/host/settings.h"
#include "pc/link/channel.h"
#include "resident_host/resident_machine.h"
#include "pc/assembly/runner.h"

namespace pc::link {

// The programs a host can run, by name.
using Programs = std::map<std::string, ProgramMain, std::less<>>;
// How many more print calls (17h 00h) for `printer` the machine's printer service takes at once,
// each answering as the last one did: a print buffer's free room; 0 when nobody can tell.
using PrintRoom = std::function<uint32_t(Machine& m, uint16_t printer)>;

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
  void set_print_room(PrintRoom room) { print_room_ = std::move(room); }

  // A program's turn at a printer ends when it has printed nothing there for this long (or when
  // it disconnects); until then another program's print calls to that printer wait.
  static constexpr uint64_t kTurnIdleUs = 3'000'000;
  // Ticks with no printer call after which the host stops waking for ticks.
  static constexpr uint64_t kQuietTicks = 20;
  // A host that nobody has asked anything ends after this long with nothing resident.
  static constexpr uint64_t kStartGraceUs = 10'000'000;

 private:
  // A block of `splc print` being printed, carried on while the printer can take it.
  struct BlockPrint {
    uint16_t printer = 0;
    std::string bytes;
    uint32_t accepted = 0;
  };
  struct Connection {
    int fd = -1;
    pid_t pid = 0;
    MessageBuffer in;
    std::optional<Message> pending;  // a run that waits for the request being served to end
    std::optional<BlockPrint> block;
    bool busy = false;               // one of its requests is being served
    bool closed = false;
    std::array<uint64_t, 3> last_print_us{};
    std::array<bool, 3> printed_direct{};    // its characters went to the printer itself
    std::array<bool, 3> printed_buffered{};  // ... into a print buffer
  };
  enum class PrintResult : uint8_t { taken, failed, busy, held };

  void wait_and_serve(uint64_t until_us);
  void accept_connection();
  void read_from(Connection& c);
  void serve_ready();
  bool may_serve(const Connection& c, const Message& msg);
  void serve(Connection& c, const Message& msg);
  bool held_by_other(const Connection& c, int printer);
  void take_turn(Connection& c, int printer);
  PrintResult print_char(Connection& c, int printer, Regs& r);
  bool printer_call_for(Connection& c, const InterruptRequest& req);
  bool carry_on_block(Connection& c);
  bool report_for(Connection& c, std::string_view payload);
  bool cancel_for(Connection& c, std::string_view payload);
  void end_printouts_of(Connection& c);
  void end_drained_printouts();
  bool timed_work();
  bool answer(Connection& c, const Message& msg);
  bool run_program_for(Connection& c, std::string_view payload);
  bool interrupt_for(Connection& c, std::string_view payload);
  bool print_for(Connection& c, std::string_view payload);
  bool print_calls_for(Connection& c, std::string_view payload);
  bool key_for(Connection& c, std::string_view payload);
  bool read_memory_for(Connection& c, std::string_view payload);
  bool write_memory_for(Connection& c, std::string_view payload);
  void drop_closed();
  bool should_end();
  void remove_socket();

  int listen_fd_;
  HostPlace place_;
  Programs programs_;
  PrintRoom print_room_;
  ResidentMachine rm_;
  std::list<Connection> connections_;  // a list: a connection stays where it is while served
  std::array<Connection*, 3> print_owner_{};
  std::array<bool, 3> end_when_drained_{};  // a printout in a print buffer ends when it is empty
  uint64_t seen_ticks_ = 0, seen_printer_calls_ = 0, quiet_ticks_ = 0;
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
