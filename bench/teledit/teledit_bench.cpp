// How long the directory editor takes on the headless PC with a directory at its 40960-byte
// limit (512 records of 80 bytes) in a folder on the host's disk: load_directory, save_directory
// with the time spent in the calls that flush (close and rename put the files and the folder on
// the disk) shown apart, and find_first_match for the last entry and for a name that is not
// there. Each is set against a named reference run in the same process: reading the same file
// through DOS in one call, the least a load can cost. The load and save is also timed in turns
// with the durable sequence of the same steps straight on the host, the figure the goal is judged
// by. A save is timed with the editor's wait for its next key, where DOS puts the folder on the
// disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
constexpr const char* kDurable = "reference/one write per file/40960";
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

std::unique_ptr<teledit::Editor> new_editor(pc::Machine& m) {
  auto e = std::make_unique<teledit::Editor>(m);
  e->limit = kLimit;
  return e;
}

std::unique_ptr<teledit::Editor> loaded_editor(pc::Machine& m) {
  auto e = new_editor(m);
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
      auto e = new_editor(m);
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

// The editor waits for its next key after a save.
void next_key_wait(pc::Machine& m) { m.wait_us(1); }

void save(benchmark::State& state) {
  on_pc([&](pc::Machine& m) {
    auto e = loaded_editor(m);
    FlushClock flushes(m);
    for (auto _ : state) {
      e->changed = true;
      teledit::save_directory(*e);
      next_key_wait(m);
      if (e->changed) state.SkipWithError("the save failed");
    }
    state.counters["flushes_us"] = benchmark::Counter(
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(flushes.spent).count()) / 1e3,
        benchmark::Counter::kAvgIterations);
  });
}
BENCHMARK(save)->Name("save_directory/40960")->Unit(benchmark::kMicrosecond)->UseRealTime();

// End to end: a load of the whole directory into a new editor and a save of it, through the
// program's DOS calls. Making the editor and letting it go belong to the program's start and end.
bool load_and_save_once(teledit::Editor& e) {
  teledit::load_directory(e);
  e.changed = true;
  teledit::save_directory(e);
  next_key_wait(e.m);
  return !e.changed && e.dir.size() == kLimit;
}

void load_and_save(benchmark::State& state) {
  on_pc([&](pc::Machine& m) {
    for (auto _ : state) {
      state.PauseTiming();
      auto e = new_editor(m);
      state.ResumeTiming();
      if (!load_and_save_once(*e)) state.SkipWithError("the load or the save failed");
      state.PauseTiming();
      e.reset();
      state.ResumeTiming();
    }
  });
}
BENCHMARK(load_and_save)->Name("load_and_save/40960")->Unit(benchmark::kMicrosecond)->UseRealTime();

// The durable sequence of the same steps straight on the host, one read or write per file, with
// the two syncs it needs: read TEL.DAT; write TEL.$$$ and put it on the disk; copy TEL.DAT to
// TEL.B$$ likewise; rename that over TEL.BAK and TEL.$$$ over TEL.DAT. Each file is on the disk
// before it is renamed into place, so every step leaves a whole directory and a whole backup.
// (The editor's own save gives the previous file a second name where it can, instead of the copy.)
class DurableSequence {
 public:
  // False when a host call failed.
  bool once() {
    bool ok = read_all("TEL.DAT", data_) && write_durably("TEL.$$$", data_) && read_all("TEL.DAT", old_) &&
              write_durably("TEL.B$$", old_);
    ok = ok && rename(path("TEL.B$$").c_str(), path("TEL.BAK").c_str()) == 0;
    return ok && rename(path("TEL.$$$").c_str(), path("TEL.DAT").c_str()) == 0;
  }

 private:
  std::string path(const char* name) const { return dir_ + "/" + name; }
  bool read_all(const char* name, std::string& out) const {
    out.assign(kLimit, '\0');
    int fd = open(path(name).c_str(), O_RDONLY);
    if (fd < 0) return false;
    ssize_t n = read(fd, out.data(), out.size());
    close(fd);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return n > 0;
  }
  bool write_durably(const char* name, const std::string& bytes) const {
    int fd = open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
    close(fd);
    return ok;
  }

  Folder folder_;
  std::string dir_ = folder_.dir.string();
  std::string data_, old_;
};

void durable_sequence(benchmark::State& state) {
  DurableSequence sequence;
  for (auto _ : state) {
    if (!sequence.once()) state.SkipWithError("a host call failed");
  }
}
BENCHMARK(durable_sequence)->Name(kDurable)->Unit(benchmark::kMicrosecond)->UseRealTime();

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

// The load and save and the durable sequence in turns, so that both meet the disk as it is at
// that moment (a flush's time drifts over a run): the medians of each, in microseconds.
void load_and_save_in_turns(int rounds) {
  std::vector<double> ours, durable;
  bool ok = true;
  on_pc([&](pc::Machine& m) {
    DurableSequence sequence;
    for (int i = 0; i < rounds && ok; ++i) {
      auto e = new_editor(m);
      auto t0 = std::chrono::steady_clock::now();
      ok = load_and_save_once(*e);
      auto t1 = std::chrono::steady_clock::now();
      e.reset();
      ok = ok && sequence.once();
      auto t2 = std::chrono::steady_clock::now();
      ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      durable.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
  });
  if (!ok || ours.empty()) {
    std::printf("load and save in turns: a load, a save or a host call failed\n");
    return;
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double a = median(ours), b = median(durable);
  std::printf(
      "load and save in turns with the durable sequence, %d rounds: %.0f us against %.0f us, %.2f x (goal: at most " "1.2 x)\n",
      rounds, a, b, a / b);
}

int main(int argc, char** argv) {
  int status = desk::bench::run_benchmarks(argc, argv, [](const desk::bench::RunSeconds& s) {
    desk::bench::print_against(s, kReference);
    // Both are timed by the wall clock, which names the runs "/real_time".
    auto ours = s.find("load_and_save/40960/real_time"), durable = s.find(std::string(kDurable) + "/real_time");
    if (ours != s.end() && durable != s.end())
      std::printf(
          "\nload and save end to end against the same durable sequence with one write per file: " "%.0f us against %.0f us, %.2f x (goal: at most 1.2 x)\n",
          ours->second * 1e6, durable->second * 1e6, ours->second / durable->second);
  });
  load_and_save_in_turns(200);
  return status;
}
