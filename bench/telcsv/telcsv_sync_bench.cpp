// How long `telcsv sync` takes with a directory of 1000 entries and their 1000 cards: against an
// unchanged folder, and with 10 cards changed since the last sync (so TEL.DAT and the state are
// written too). The reference is vdirsyncer's own pass over the same folder, synced with a
// second filesystem folder, unchanged and with the same 10 changes: both are whole commands,
// process start included, as a user runs them one after the other.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "tools/telcsv/entry_text.h"
#include "tests/support/test_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 1000;
constexpr int kChanges = 10;
constexpr const char* kReference = "reference/vdirsyncer sync/unchanged/real_time";

// The exit status of a command run in `folder`, its output dropped.
int run(const fs::path& folder, std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string script = "cd \"$0\" && exec \"$@\"";
  std::vector<char*> shell = {const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(),
                              const_cast<char*>(folder.c_str())};
  shell.insert(shell.end(), argv.begin(), argv.end());
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, shell.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder with the full directory synced once into vdir/, and vdirsyncer's configuration
// pairing vdir/ with copy/.
struct Office {
  Office() {
    std::string bytes;
    for (int i = 0; i < kEntries; ++i) {
      teledit::RecordFields f;
      std::string reason;
      telcsv::entry_record({"NAME" + std::to_string(1000 + i), "A", "555-" + std::to_string(1000 + i), "", ""}, f,
                           reason);
      std::vector<uint8_t> body = teledit::body_bytes(f);
      bytes += static_cast<char>(body.size() + 1);
      bytes.append(body.begin(), body.end());
    }
    std::ofstream(folder.at("TEL.DAT"), std::ios::binary) << bytes;
    fs::create_directories(folder.at("vdir"));
    fs::create_directories(folder.at("copy"));
    fs::create_directories(folder.at("status"));
    std::ofstream(folder.at("vdirsyncer.conf"))
        << "[general]\nstatus_path = \"" << folder.at("status").string() << "/\"\n[pair book]\na = \"vdir\"\n"
        << "b = \"copy\"\ncollections = null\n[storage vdir]\ntype = \"filesystem\"\npath = \""
        << folder.at("vdir").string() << "/\"\nfileext = \".vcf\"\n[storage copy]\ntype = \"filesystem\"\npath = \""
        << folder.at("copy").string() << "/\"\nfileext = \".vcf\"\n";
    ok = run(folder.root(), {TELCSV_PROGRAM, "sync", "vdir"}) == 0;
    vdirsyncer = ok && run(folder.root(), {"vdirsyncer", "-c", "vdirsyncer.conf", "discover"}) == 0 &&
                 run(folder.root(), {"vdirsyncer", "-c", "vdirsyncer.conf", "sync"}) == 0;
    for (const auto& card : fs::directory_iterator(folder.at("vdir"))) {
      cards.push_back(card.path());
      if (cards.size() == kChanges) break;
    }
  }
  // Ten cards with another number, as a phone or the server changes them.
  void change_cards() {
    ++round;
    for (const fs::path& card : cards) {
      std::ifstream in(card, std::ios::binary);
      std::string text{std::istreambuf_iterator<char>(in), {}};
      std::size_t tel = text.find("VOICE:555-") + 10;
      text.replace(tel, 4, std::to_string(1000 + round % 9000));
      std::ofstream(card, std::ios::binary) << text;
    }
  }

  test_support::TestFolder folder{"bench-telcsv-sync"};
  bool ok = false, vdirsyncer = false;
  std::vector<fs::path> cards;
  int round = 0;
};

Office& office() {
  static Office o;
  return o;
}

void sync_unchanged(benchmark::State& state) {
  Office& o = office();
  if (!o.ok) return state.SkipWithError("the first sync failed");
  for (auto _ : state)
    if (run(o.folder.root(), {TELCSV_PROGRAM, "sync", "vdir"}) != 0) state.SkipWithError("the sync failed");
}
BENCHMARK(sync_unchanged)->Name("telcsv sync/1000 entries/unchanged")->Unit(benchmark::kMillisecond)->UseRealTime();

void sync_changed(benchmark::State& state) {
  Office& o = office();
  if (!o.ok) return state.SkipWithError("the first sync failed");
  for (auto _ : state) {
    state.PauseTiming();
    o.change_cards();
    state.ResumeTiming();
    if (run(o.folder.root(), {TELCSV_PROGRAM, "sync", "vdir"}) != 0) state.SkipWithError("the sync failed");
  }
}
BENCHMARK(sync_changed)->Name("telcsv sync/1000 entries/10 changed")->Unit(benchmark::kMillisecond)->UseRealTime();

void vdirsyncer_pass(benchmark::State& state, bool changed) {
  Office& o = office();
  if (!o.vdirsyncer) return state.SkipWithError("vdirsyncer is not installed or failed");
  for (auto _ : state) {
    if (changed) {
      state.PauseTiming();
      o.change_cards();
      state.ResumeTiming();
    }
    if (run(o.folder.root(), {"vdirsyncer", "-c", "vdirsyncer.conf", "sync"}) != 0)
      state.SkipWithError("vdirsyncer failed");
  }
}
BENCHMARK_CAPTURE(vdirsyncer_pass, unchanged, false)
    ->Name("reference/vdirsyncer sync/unchanged")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(vdirsyncer_pass, changed, true)
    ->Name("reference/vdirsyncer sync/10 changed")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return desk::bench::run_benchmarks(argc, argv, [](const desk::bench::RunSeconds& s) {
    desk::bench::print_against(s, kReference);
    std::printf("goal: each telcsv sync under 100 ms\n");
  });
}
