// How long the directory editor takes on the headless PC with a directory at its 40960-byte
// limit (512 records of 80 bytes) in a folder on the host's disk: load_directory, save_directory
// with the time spent in the calls that flush (close and rename put the files and the folder on
// the disk) shown apart, and find_first_match for the last entry and for a name that is not
// there. Each is set against a named reference run in the same process: reading the same file
// through DOS in one call, the least a load can cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/support/ratio_reporter.h"
#include "pc/calls/dos_calls.h"
#include "pc/dos/dos_memory.h"
#include "pc/headless/headless_pc.h"
#include "teledit/directory_store.h"
#include "teledit/editor.h"
#include "teledit/record.h"
#include "teledit/record_screen.h"
#include "tests/support/test_folder.h"

namespace {

using pc::headless::HeadlessPc;
constexpr const char* kReference = "reference/read_file";
constexpr int kRecords = 512;
constexpr uint16_t kLimit = 40960;

// A folder of its own under the system's temporary folder, with the full directory as TEL.DAT.
struct Folder {
  Folder() {
    std::string bytes;
    for (int i = 0; i < kRecords; ++i) {
      teledit::RecordFields f;
      char name[21];
      std::snprintf(name, sizeof name, "NAME%016d", i);
      f.last_name = name;
      f.initials[0] = 'A';
      f.initials[1] = 'B';
      f.format = 4;
      f.number = "01234567890123456789";
      f.extension = "12345";
      f.comments = std::string(teledit::kCommentsMax, 'c');
      std::vector<uint8_t> body = teledit::body_bytes(f);
      bytes += static_cast<char>(body.size() + 1);
      bytes.append(body.begin(), body.end());
    }
    std::ofstream(dir / "TEL.DAT", std::ios::binary) << bytes;
  }
  test_support::TestFolder temp{"teledit-bench"};
  const std::filesystem::path dir = temp.root();
};

// Runs `body` as a program on a headless PC whose drive C: is a fresh folder.
template <typename Body>
void on_pc(Body body) {
  Folder f;
  HeadlessPc pc;
  pc.map_drive('C', f.dir.string());
  pc.run([&](pc::Machine& m) {
    body(m);
    return 0;
  });
}

std::unique_ptr<teledit::Editor> loaded_editor(pc::Machine& m) {
  auto e = std::make_unique<teledit::Editor>(m);
  e->limit = kLimit;
  teledit::load_directory(*e);
  return e;
}

void read_file(benchmark::State& state) {
  on_pc([&](pc::Machine& m) {
    static uint8_t buffer[kLimit];
    for (auto _ : state) {
      pc::DosResult h = pc::dos_open(m, "TEL.DAT", 0);
      benchmark::DoNotOptimize(pc::dos_read(m, h.value, buffer, sizeof buffer));
      pc::dos_close(m, h.value);
    }
  });
}
BENCHMARK(read_file)->Name(kReference)->Unit(benchmark::kMicrosecond);

void load(benchmark::State& state) {
  on_pc([&](pc::Machine& m) {
    for (auto _ : state) {
      state.PauseTiming();
      auto e = std::make_unique<teledit::Editor>(m);
      e->limit = kLimit;
      state.ResumeTiming();
      teledit::load_directory(*e);
      state.PauseTiming();
      if (e->dir.size() != kLimit) state.SkipWithError("the directory did not load whole");
      e.reset();
      state.ResumeTiming();
    }
  });
}
BENCHMARK(load)->Name("load_directory/40960")->Unit(benchmark::kMicrosecond);

// The time spent inside DOS's close (3Eh) and rename (56h) calls: the flushes of a save.
class FlushClock {
 public:
  explicit FlushClock(pc::Machine& m) {
    pc::ArenaResult block = pc::arena_allocate(m, 1, 8);
    pc::FarPtr previous = m.vector(0x21);
    m.set_vector(0x21, m.install_entry({block.value, 0}, [this, previous](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
      bool flushing = r.ah() == 0x3E || r.ah() == 0x56;
      auto start = std::chrono::steady_clock::now();
      mm.call_far(previous, r);
      if (flushing) spent += std::chrono::steady_clock::now() - start;
    }));
  }
  std::chrono::steady_clock::duration spent{};
};

void save(benchmark::State& state) {
  on_pc([&](pc::Machine& m) {
    auto e = loaded_editor(m);
    FlushClock flushes(m);
    for (auto _ : state) {
      e->changed = true;
      teledit::save_directory(*e);
      if (e->changed) state.SkipWithError("the save failed");
    }
    state.counters["flushes_us"] = benchmark::Counter(
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(flushes.spent).count()) / 1e3,
        benchmark::Counter::kAvgIterations);
  });
}
BENCHMARK(save)->Name("save_directory/40960")->Unit(benchmark::kMicrosecond)->UseRealTime();

void search(benchmark::State& state, const char* name) {
  on_pc([&](pc::Machine& m) {
    auto e = loaded_editor(m);
    std::strcpy(e->buf.search_name, name);
    int n = static_cast<int>(std::strlen(name));
    teledit::MatchFlags flags;
    for (auto _ : state) benchmark::DoNotOptimize(teledit::find_first_match(*e, n, flags));
  });
}
BENCHMARK_CAPTURE(search, last, "NAME0000000000000511")->Name("find_first_match/last entry");
BENCHMARK_CAPTURE(search, none, "ZZZ")->Name("find_first_match/no match");

}  // namespace

int main(int argc, char** argv) {
  return desk::bench::run_benchmarks(argc, argv, [](const desk::bench::RunSeconds& s) {
    desk::bench::print_against(s, kReference);
  });
}
