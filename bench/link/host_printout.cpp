// A program's printout through the resident host to a printer without a print buffer, against
// the same printout without a host, in a throwaway runtime folder:
//   bench_host_printout [kilobytes] [runs]     (default 100 KB, 5 runs; the medians are shown)
// Without a host, the program's print calls go to its own printer (a file printer's queue and its
// writer); with one (a copy of spl installed for LPT2 only, so LPT1 has no buffer), they become a
// job of the host's, which its feeder prints. For each: the time until the program's last print
// call has returned (what the user waits for), and until the file holds the whole printout.
// Goals: the program's time with the host at most 3 times the time without, and at least
// 1,000,000 characters a second.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/headless/headless_pc.h"
#include "pc/host/printers/printer_target.h"
#include "pc/link/link_client.h"
#include "pc/link/shared_services.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::uintmax_t size_of(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

uint8_t char_at(std::size_t i) { return static_cast<uint8_t>(i % 64 == 63 ? '\n' : 'a' + i % 26); }

struct Times {
  double program = 0, printed = 0;
};

// The program alone: each character offered until its printer takes it, as the BIOS does.
Times without_host(const std::string& file, std::size_t size) {
  pc::host::PrinterTarget printer(file);
  auto start = Clock::now();
  for (std::size_t i = 0; i < size; ++i)
    while (printer.write(char_at(i)) & pc::printer_bits::kNotTaken) usleep(100);
  Times t;
  t.program = seconds_since(start);
  printer.end_printout();
  printer.settle(10'000'000);
  t.printed = seconds_since(start);
  return t;
}

Times with_host(const std::string& dir, const std::string& file, std::size_t size) {
  std::string run = dir + "/run";
  std::string env = "DESK_RUNTIME_DIR='" + run + "' DESK_LPT1='" + file + "' DESK_LPT2='" + dir + "/lpt2.txt' ";
  if (std::system((env + DESK_SPL " P=2 >/dev/null").c_str()) != 0) return {};
  Times t;
  {
    pc::headless::HeadlessPc program;
    pc::Machine& m = program.machine();
    auto shared = pc::link::share_with_host(m, run);
    if (!shared) {
      std::printf("no resident host answers\n");
      return {};
    }
    auto start = Clock::now();
    for (std::size_t i = 0; i < size; ++i) {
      pc::Regs r;
      r.set_ah(0x00);
      r.set_al(char_at(i));
      r.dx = 0;
      m.int86(0x17, r);
    }
    shared->send_print_calls();
    t.program = seconds_since(start);
    shared.reset();
    while (size_of(file) < size) usleep(1000);
    t.printed = seconds_since(start);
  }
  if (auto c = pc::link::LinkClient::connect(run)) kill(c->host_pid(), SIGTERM);
  return t;
}

// The median of each time over the runs.
Times median(std::vector<Times> runs) {
  auto mid = [&](double Times::*field) {
    std::sort(runs.begin(), runs.end(), [&](const Times& a, const Times& b) { return a.*field < b.*field; });
    return runs[runs.size() / 2].*field;
  };
  Times m;
  m.program = mid(&Times::program);
  m.printed = mid(&Times::printed);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t size = (argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100) * 1024;
  int count = argc > 2 ? std::atoi(argv[2]) : 5;
  std::vector<Times> alone_runs, host_runs;
  for (int i = 0; i < std::max(count, 1); ++i) {
    test_support::TestFolder temp{"desk-bench"};
    const std::string dir = temp.root();
    setenv("DESK_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    alone_runs.push_back(without_host(dir + "/alone.txt", size));
    host_runs.push_back(with_host(dir, dir + "/host.txt", size));
  }
  Times alone = median(alone_runs), host = median(host_runs);
  std::printf("%zu KB printout, without a host: program %.4f s, printed %.4f s\n", size / 1024, alone.program,
              alone.printed);
  std::printf("%zu KB printout, through the host, no print buffer: program %.4f s (%.2f x, goal <= 3 x), "
              "%.0f characters per s (goal >= 1000000); printed %.4f s (%.2f x)\n",
              size / 1024, host.program, host.program / alone.program, size / host.program, host.printed,
              host.printed / alone.printed);
}
