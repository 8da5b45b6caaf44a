// A printout straight into the host's printer targets, as a program without a resident host
// prints it: one BIOS print call per character, and a wait of the program's printer wait
// (10 ms) whenever the printer's queue has no room. Measured with real sinks in a throwaway
// folder:
//   bench_printer_target [kilobytes]     (default 1024)
// For a file and for a command (`|cat > file`): the time until the last byte is at the printer,
// the characters per second, and how often the program had to wait for room in the queue.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "pc/calls/printer_status.h"
#include "pc/host/printers/printer_target.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The wait of a program whose printer is busy (HostPc::kPrinterWaitUs).
constexpr auto kProgramWait = std::chrono::milliseconds(10);

void printout(const char* what, const std::string& setting, const std::string& out, std::size_t size) {
  pc::host::PrinterTarget p(setting);
  auto start = Clock::now();
  long waits = 0;
  for (std::size_t i = 0; i < size; ++i) {
    while (!p.may_write()) {
      ++waits;
      std::this_thread::sleep_for(kProgramWait);
    }
    if (p.write(static_cast<uint8_t>(i % 64 == 63 ? '\n' : 'a' + i % 26)) & pc::printer_bits::kNotTaken) {
      std::printf("%s: the printer refused character %zu: %s\n", what, i, p.report().reason.c_str());
      return;
    }
  }
  p.end_printout();
  p.settle(60'000'000);
  std::error_code ec;
  while (fs::file_size(out, ec) < size) std::this_thread::sleep_for(std::chrono::microseconds(200));
  double took = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%zu KB into %s: %.3f s, %.0f characters per s, %ld waits for room (queue %zu bytes)\n", size / 1024,
              what, took, size / took, waits, pc::host::PrinterTarget::kQueueBytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t kb = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 1024;
  test_support::TestFolder temp{"desk-bench"};
  std::string file = temp.root() + "/lpt1.txt", piped = temp.root() + "/piped.txt";
  printout("a file", file, file, kb * 1024);
  printout("a command (|cat > file)", "|cat > '" + piped + "'", piped, kb * 1024);
}
