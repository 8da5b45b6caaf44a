// The resident host: one background process per user that keeps the machine-wide part of the
// PC while something stays resident. It runs programs that change that part (a print buffer
// installing, showing its status, going away), runs the printer service and the suite's query
// for programs on their terminals, and offers their hot keys to its keyboard interrupt. What
// programs print becomes jobs of their printers, kept on disk (job_store) and printed one after
// another (job_feeder), so a print call is answered at once whatever a printer does, and no
// program waits for another's printout. One thread; poll() wakes it for a connection or the next
// timer tick, and with nothing to time it sleeps until a connection comes (its clock catches up
// when it wakes).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "pc/host/settings.h"
#include "pc/link/channel.h"
#include "resident_host/job_store.h"
#include "resident_host/output_queue.h"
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
  std::string jobs;    // the folder of its jobs (jobs_folder)
};

class JobFeeder;

class ResidentHost {
 public:
  // `listen_fd` listens at `place.socket`; the host owns it from now on.
  ResidentHost(int listen_fd, HostPlace place, Programs programs, const host::PlatformSettings& settings);
  ~ResidentHost();
  ResidentHost(const ResidentHost&) = delete;
  ResidentHost& operator=(const ResidentHost&) = delete;

  // Serves until nothing is resident any more and every job is printed or held; then the
  // socket is removed.
  void serve();
  void set_print_room(PrintRoom room);

  // How many print calls a program may make at once into its job before it hears from the host.
  static constexpr uint32_t kJobRoom = 1u << 20;
  // How soon a printer that took characters and then was busy is fed again, when that is
  // before the next tick.
  static constexpr int kFeedAgainMs = 2;
  // Ticks with no printer call after which the host stops waking for ticks.
  static constexpr uint64_t kQuietTicks = 20;
  // A host that nobody has asked anything ends after this long with nothing resident.
  static constexpr uint64_t kStartGraceUs = 10'000'000;
  // A client with replies waiting that has read none of them for this long is dropped.
  static constexpr uint64_t kSilentClientUs = 10'000'000;
  // A connection with this much waiting for it is not served until its client reads.
  static constexpr std::size_t kQueueBound = 1u << 20;

 private:
  struct Connection {
    int fd = -1;
    pid_t pid = 0;
    MessageBuffer in;
    OutputQueue out;                 // its replies, in order, that the socket has not taken yet
    std::optional<Message> pending;  // a run that waits for the request being served to end
    bool busy = false;               // one of its requests is being served
    bool closed = false;
    // Its printout on each printer: the job it goes into (0: none open), when it last printed
    // and whether that ended with a form feed (the end-of-printout rule), and whether splc
    // cancelled it (what more comes of it is dropped).
    std::array<uint32_t, 3> job{};
    std::array<uint64_t, 3> last_print_us{};
    std::array<bool, 3> form_feed_last{};
    std::array<bool, 3> cancelled{};
  };
  enum class Taken : uint8_t { taken, cancelled, failed };

  void wait_and_serve(uint64_t until_us);
  void accept_connection();
  void read_from(Connection& c);
  bool send_to(Connection& c, std::string_view bytes);
  void drop_silent();
  void serve_ready();
  bool may_serve(const Connection& c, const Message& msg);
  void serve(Connection& c, const Message& msg);
  Taken take_printout(Connection& c, int printer, std::string_view bytes);
  void end_printout(Connection& c, int printer);
  void end_if_idle(Connection& c, int printer, uint64_t now);
  void end_idle_printouts();
  bool printer_call_for(Connection& c, const InterruptRequest& req);
  bool report_for(Connection& c, std::string_view payload);
  bool job_action_for(Connection& c, std::string_view payload);
  uint32_t cancel_job(uint32_t number);
  bool timed_work();
  bool answer(Connection& c, const Message& msg);
  bool run_program_for(Connection& c, std::string_view payload);
  void tell_jobs_left(Connection& c, const std::string& program);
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
  ResidentMachine rm_;
  JobStore store_;
  std::unique_ptr<JobFeeder> feeder_;
  int feed_again_ms_ = -1;             // how soon the feeder wants to be called; -1: at the tick
  std::list<Connection> connections_;  // a list: a connection stays where it is while served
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
