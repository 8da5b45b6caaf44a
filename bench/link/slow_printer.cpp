// The resident host with a printer that takes 1 KB a second (a command reading slowly), measured
// with the real commands in a throwaway runtime folder:
//   bench_slow_printer [kilobytes]     (default 20)
// 1. `splc status` answer times while the printout feeds the slow printer, against the same
//    command with the printer idle (the reference run, before the printout); goal under 100 ms.
// 2. The printout at the printer: whole and identical, and how long it took against its size
//    at 1 KB/s.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/link/link_client.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string quote(const std::string& s) { return "'" + s + "'"; }
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Rig {
  test_support::TestFolder temp{"desk-bench"};
  const std::string dir = temp.root();
  std::string env, out;
  Rig() {
    out = dir + "/printed.txt";
    std::string printer = "|" DESK_SLOW_READER " " + quote(out) + " 1024";
    env = "export DESK_RUNTIME_DIR=" + quote(dir + "/run") + " DESK_LPT1=" + quote(printer) + "; ";
  }
  ~Rig() {
    if (auto c = pc::link::LinkClient::connect(dir + "/run")) kill(c->host_pid(), SIGTERM);
  }
  void sh(const std::string& cmd) const { std::system((env + cmd + " >/dev/null 2>&1").c_str()); }
  double status_ms() const {
    auto start = Clock::now();
    sh(DESK_SPLC " status");
    return seconds_since(start) * 1000;
  }
};

struct Times {
  std::vector<double> ms;
  double median() {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
  }
  double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

}  // namespace

int main(int argc, char** argv) {
  std::size_t kb = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 20;
  Rig rig;
  rig.sh(DESK_SPL " 2");
  Times idle, busy;
  for (int i = 0; i < 20; ++i) idle.ms.push_back(rig.status_ms());

  std::string text;
  for (std::size_t i = 0; i < kb * 1024; ++i) text += static_cast<char>(i % 64 == 63 ? '\n' : 'a' + i % 26);
  std::string file = rig.dir + "/doc.txt";
  std::ofstream(file, std::ios::binary) << text;
  auto start = Clock::now();
  rig.sh("(" DESK_SPLC " print " + quote(file) + " &)");
  auto printed = [&] {
    std::error_code ec;
    auto n = fs::file_size(rig.out, ec);
    return ec ? 0 : n;
  };
  while (printed() < text.size() && seconds_since(start) < kb * 3.0 + 30) {
    busy.ms.push_back(rig.status_ms());
    usleep(200'000);
  }
  double took = seconds_since(start);
  std::string got = read_all(rig.out);

  std::printf("splc status, printer idle (reference): median %.1f ms, max %.1f ms over %zu runs\n", idle.median(),
              idle.max(), idle.ms.size());
  std::printf(
      "splc status, printer taking 1 KB/s:    median %.1f ms, max %.1f ms over %zu runs; %.2f x the reference " "(goal: under 100 ms)\n",
      busy.median(), busy.max(), busy.ms.size(), busy.median() / idle.median());
  std::printf("printout of %zu bytes: %zu arrived, %s; %.1f s against %.1f s at 1 KB/s\n", text.size(), got.size(),
              got == text ? "identical" : "DIFFERENT", took, text.size() / 1024.0);
  return got == text ? 0 : 1;
}
