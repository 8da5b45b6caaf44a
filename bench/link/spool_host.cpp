// The print buffer on the resident host, measured with the real commands in a throwaway
// runtime folder:
//   bench_spool_host [idle seconds]     (default 60)
// 1. `splc print` of 1 MB into a file printer with a 16 KB and a 62 KB ring: time until the last
//    byte is in the file, against the ceiling of a ring fed once per tick (size x 18.2 per s).
// 2. Characters per second that one client gets into the ring while it has room (goal 100,000).
// 3. A program's printout of 100 KB through its print calls (goal 1,000,000 characters per s).
// 4. CPU and wake-ups of the host with one copy installed and idle (goals under 0.5% of a core,
//    at most one wake-up a second).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/headless/headless_pc.h"
#include "pc/link/link_client.h"
#include "pc/link/shared_services.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string quote(const std::string& s) { return "'" + s + "'"; }

struct Rig {
  test_support::TestFolder temp{"desk-bench"};
  const std::string dir = temp.root();
  std::string env;
  Rig() { env = "export DESK_RUNTIME_DIR=" + quote(dir + "/run") + " DESK_LPT1=" + quote(dir + "/lpt1.txt") + "; "; }
  ~Rig() { stop_host(); }
  void sh(const std::string& cmd) const { std::system((env + cmd + " >/dev/null 2>&1").c_str()); }
  pid_t host() const {
    auto c = pc::link::LinkClient::connect(dir + "/run");
    return c ? c->host_pid() : 0;
  }
  void stop_host() const {
    if (pid_t pid = host()) kill(pid, SIGTERM);
    while (host()) usleep(10'000);
  }
  std::uintmax_t printed() const {
    std::error_code ec;
    auto n = fs::file_size(dir + "/lpt1.txt", ec);
    return ec ? 0 : n;
  }
};

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void one_megabyte(int kb) {
  Rig rig;
  std::string file = rig.dir + "/doc.txt";
  const std::size_t size = 1 << 20;
  std::ofstream(file, std::ios::binary) << std::string(size, 'x');
  rig.sh(DESK_SPL " " + std::to_string(kb));
  auto start = Clock::now();
  rig.sh(DESK_SPLC " print " + quote(file));
  while (rig.printed() < size) usleep(2'000);
  double took = seconds_since(start);
  double ceiling = static_cast<double>(size) / (kb * 1024.0 * 18.2065);
  std::printf(
      "1 MB through a %2d KB ring: %.3f s; ceiling of one ring per tick %.3f s; %.1f%% above it (goal <= 5%%)\n", kb,
      took, ceiling, 100.0 * (took - ceiling) / ceiling);
}

void acceptance_rate() {
  Rig rig;
  std::string file = rig.dir + "/doc.txt";
  const std::size_t size = 60 * 1024;  // fits the 62 KB ring
  std::ofstream(file, std::ios::binary) << std::string(size, 'y');
  rig.sh(DESK_SPL " 62");
  auto start = Clock::now();
  rig.sh(DESK_SPLC " print " + quote(file));
  double took = seconds_since(start);
  std::printf(
      "one client into a ring with room: %zu characters in %.4f s (splc start included): %.0f per s (goal >= 100000)\n",
      size, took, size / took);
}

// A program on its terminal printing 100 KB, one BIOS print call per character, through the host
// into a 62 KB ring that the feeder empties into a file printer meanwhile.
void program_printout() {
  Rig rig;
  rig.sh(DESK_SPL " 62");
  setenv("DESK_RUNTIME_DIR", (rig.dir + "/run").c_str(), 1);
  pc::headless::HeadlessPc program;
  pc::Machine& m = program.machine();
  auto shared = pc::link::share_with_host(m, rig.dir + "/run");
  if (!shared) {
    std::printf("program printout: no host\n");
    return;
  }
  const std::size_t size = 100 * 1024;
  auto start = Clock::now();
  for (std::size_t i = 0; i < size; ++i) {
    pc::Regs r;
    r.set_ah(0x00);
    r.set_al(static_cast<uint8_t>('a' + i % 26));
    r.dx = 0;
    m.int86(0x17, r);
  }
  shared->send_print_calls();
  double took = seconds_since(start);
  std::printf("a program's printout of 100 KB through the host: %.4f s, %.0f characters per s (goal >= 1000000)\n",
              took, size / took);
}

// Voluntary and involuntary context switches of a process: each is one wake-up (or more).
long switches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long n = 0;
  while (std::getline(status, line))
    if (line.find("ctxt_switches:") != std::string::npos) n += std::stol(line.substr(line.find(':') + 1));
  return n;
}

void idle_cpu(int seconds) {
  Rig rig;
  rig.sh(DESK_SPL);
  pid_t pid = rig.host();
  auto ticks = [&] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    long total = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i)
      if (i >= 14) total += std::stol(field);
    return total;
  };
  long before = ticks(), woken = switches(pid);
  sleep(static_cast<unsigned>(seconds));
  double cpu = static_cast<double>(ticks() - before) / sysconf(_SC_CLK_TCK);
  std::printf(
      "idle host with one copy for %d s: %.3f s of CPU, %.3f%% of one core (goal < 0.5%%); " "%.1f wake-ups per s (goal 0, at most 1)\n",
      seconds, cpu, 100.0 * cpu / seconds, static_cast<double>(switches(pid) - woken) / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  int idle = argc > 1 ? std::atoi(argv[1]) : 60;
  one_megabyte(16);
  one_megabyte(62);
  acceptance_rate();
  program_printout();
  idle_cpu(idle);
}
