// Running a program's benchmarks with the usual table, then a summary the program writes from the
// time one iteration of each run took: typically each run against a named reference run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace desk::bench {

using RunSeconds = std::map<std::string, double>;  // seconds of one iteration, by run name

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::function<void(const RunSeconds&)> summary) : summary_(std::move(summary)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(seconds_);
  }

 private:
  std::function<void(const RunSeconds&)> summary_;
  RunSeconds seconds_;
};

// Every run against `reference`: its time and the ratio.
inline void print_against(const RunSeconds& s, const char* reference) {
  auto ref = s.find(reference);
  if (ref == s.end()) return;
  std::printf("\nagainst %s (%.2f us):\n", reference, ref->second * 1e6);
  for (const auto& [name, seconds] : s)
    std::printf("  %-40s %10.3f us  %8.2f x\n", name.c_str(), seconds * 1e6, seconds / ref->second);
}

inline int run_benchmarks(int argc, char** argv, std::function<void(const RunSeconds&)> summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(summary));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace desk::bench
