// The PC on a pseudo-terminal of its own (forkpty, 80 x 25), side by side in one run:
// 1. wake-ups per second of teledit waiting for a key, beside less waiting (goal 0, at most 1);
// 2. key to visible while pageman prints a large document into a file printer: the Esc that
//    stops the printout until the menu is drawn, beside the same Esc in the idle menu, which
//    ends the viewer; both wait alike to tell a lone Esc from a key's sequence (goal: at most
//    20 ms added by being busy);
// 3. start-up to the first full screen and peak memory, pageman against less on the same text
//    (goals at most 1.0 x), and the processor time each had until then.
//   bench_live_and_asleep [seconds of waiting]     (default 5)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A program on a terminal of its own, in `folder`.
struct OnPty {
  OnPty(const std::string& folder, std::vector<std::string> argv) {
    winsize ws{25, 80, 0, 0};
    pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("DESK_LPT1", (folder + "/paper.prn").c_str(), 1);
      setenv("DESK_RUNTIME_DIR", (folder + "/run").c_str(), 1);
      std::vector<char*> args;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~OnPty() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fd);
  }
  // Reads until `marker` has come (true) or `limit_ms` passed.
  bool read_until(const std::string& marker, int limit_ms = 10000) {
    auto start = Clock::now();
    for (;;) {
      if (seen.find(marker) != std::string::npos) {
        seen.erase(0, seen.find(marker) + marker.size());
        return true;
      }
      int left = limit_ms - static_cast<int>(ms_since(start));
      if (left <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) continue;
      char buf[65536];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<std::size_t>(n));
    }
  }
  void type(const std::string& bytes) { (void)!write(fd, bytes.data(), bytes.size()); }
  // Processor time the program has had so far, in ms (the scheduler's own count).
  double cpu_ms() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e6;
  }
  long status_field(const char* name) const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long total = 0;
    while (std::getline(in, line))
      if (line.find(name) != std::string::npos) total += std::atol(line.c_str() + line.find(':') + 1);
    return total;
  }
  pid_t pid = -1;
  int fd = -1;
  std::string seen;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double wakeups(const std::string& folder, std::vector<std::string> argv, const std::string& ready, int seconds,
               const std::string& first_key = "", const std::string& then = "") {
  OnPty p(folder, std::move(argv));
  p.read_until(ready);
  if (!first_key.empty()) {
    p.type(first_key);
    p.read_until(then);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long before = p.status_field("ctxt_switches");
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return static_cast<double>(p.status_field("ctxt_switches") - before) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  test_support::TestFolder temp("desk-bench-live");
  const std::string dir = temp.root();
  {
    std::ofstream doc(dir + "/doc.txt");
    for (int t = 1; t <= 100; ++t) {
      doc << "@topic Topic " << t << "\nTopic " << t << "~\n";
      for (int l = 1; l <= 400; ++l) doc << "Line " << l << " of topic " << t << ", with a few words of text.\n";
    }
  }
  if (std::system(("cd '" + dir + "' && '" DESK_PAGEDOC "' doc.txt DOC >/dev/null").c_str()) != 0) return 1;

  double tel = wakeups(dir, {DESK_TELEDIT}, "Press Enter", seconds, "\r", "Limit:");
  double less = wakeups(dir, {"less", "doc.txt"}, "Line 1 of topic 1", seconds);
  std::printf("waiting for a key: teledit %.1f wake-ups per s, less %.1f (goal 0, at most 1)\n", tel, less);

  std::vector<double> busy, idle;
  std::size_t printed = 0;
  for (int run = 0; run < 5; ++run) {
    std::remove((dir + "/paper.prn").c_str());
    OnPty p(dir, {DESK_PAGEMAN, "DOC"});
    p.read_until("Esc-Menu");
    p.type("\x1b[17~");  // F6
    p.read_until("Press Enter");
    p.type("\r");
    while (std::ifstream(dir + "/paper.prn", std::ios::ate).tellg() <= 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto t0 = Clock::now();
    p.type("\x1b");
    p.read_until("Esc-Menu");
    busy.push_back(ms_since(t0));
    printed = static_cast<std::size_t>(std::ifstream(dir + "/paper.prn", std::ios::ate).tellg());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    t0 = Clock::now();
    p.type("\x1b");
    p.read_until("\x1b[?1049l");  // the screen handed back
    idle.push_back(ms_since(t0));
  }
  double b = median(busy), i = median(idle);
  std::printf(
      "key to visible: Esc while printing %.1f ms (the printout stopped after %zu bytes), Esc in the idle menu " "%.1f ms: %.1f ms added by being busy (goal at most 20 ms)\n",
      b, printed, i, b - i);

  // The two programs start in turns, so that both meet the same load on the machine.
  struct StartUp {
    std::vector<double> wall_ms, cpu_ms;
    long peak_kb = 0;
  };
  auto start_up = [&](std::vector<std::string> cmd, const std::string& ready, StartUp& into) {
    auto t0 = Clock::now();
    OnPty p(dir, cmd);
    p.read_until(ready);
    into.wall_ms.push_back(ms_since(t0));
    into.cpu_ms.push_back(p.cpu_ms());
    into.peak_kb = std::max(into.peak_kb, p.status_field("VmHWM"));
  };
  StartUp pageman, less_start;
  for (int run = 0; run < 40; ++run) {
    start_up({DESK_PAGEMAN, "DOC"}, "Esc-Menu", pageman);
    start_up({"less", "doc.txt"}, "Line 1 of topic 1", less_start);
  }
  double pageman_ms = median(pageman.wall_ms), less_ms = median(less_start.wall_ms);
  long pageman_kb = pageman.peak_kb, less_kb = less_start.peak_kb;
  std::printf("processor time to the first full screen: pageman %.2f ms, less %.2f ms, %.2f x\n",
              median(pageman.cpu_ms), median(less_start.cpu_ms), median(pageman.cpu_ms) / median(less_start.cpu_ms));
  std::printf(
      "start-up to the first full screen: pageman %.2f ms, less %.2f ms, %.2f x (goal at most 1.0 x); peak " "memory pageman %ld kB, less %ld kB, %.2f x (goal at most 1.0 x)\n",
      pageman_ms, less_ms, pageman_ms / less_ms, pageman_kb, less_kb,
      static_cast<double>(pageman_kb) / static_cast<double>(less_kb));
}
