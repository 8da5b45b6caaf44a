// locate_block beside its peers, in one run: on a 1 GB program file whose block lies near its
// start (so the whole file is searched from its end), warm and cold (the file dropped from the
// host's cache before every run), against a forward memmem over the same file read in 1 MB
// pieces, dropped alike; on a 4 GB sparse program file (1 MB of data at each end, a hole
// between) against `grep -c -F` of the signature; and on a real-sized (1 MB) program file. The
// filler is the bytes of the dkcfg executable itself, repeated, with its signature taken out:
// real program bytes.
//   bench_dkcfg_locate [size of the large file in MB]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dkcfg/block_file.h"
#include "dkcfg/dkcfg.h"
#include "dkcfg/own_block.h"
#include "pc/headless/headless_pc.h"
#include "screen/break_handlers.h"
#include "tests/support/test_folder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kBlockAt = 64;
const std::string kSignature = std::string("ZTQ") + "DK";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string filler() {
#ifdef DKCFG_PROGRAM
  std::ifstream in(DKCFG_PROGRAM, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
#else
  std::string bytes;
#endif
  if (bytes.empty()) {
    bytes.resize(1 << 20);
    uint32_t x = 1;
    for (char& c : bytes) c = static_cast<char>(x = x * 1103515245 + 12345, x >> 24);
  }
  for (std::size_t at; (at = bytes.find(kSignature)) != std::string::npos;) bytes[at + 4] = 'X';
  return bytes;
}

// `size` bytes of filler with the block at kBlockAt, written at `at` of the file, on the disk.
void write_program(const std::string& path, uint64_t at, std::size_t size, const std::string& fill, bool block) {
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) bytes += fill.substr(0, size - bytes.size());
  if (block) {
    dkcfg::ConfigBlock b = dkcfg::read_own_block();
    bytes.replace(kBlockAt, b.size(), reinterpret_cast<const char*>(b.data()), b.size());
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  fsync(fd);  // clean pages: the host can drop them from its cache
  close(fd);
}

// The file is no longer in the host's cache: the next read goes to the disk.
void drop_from_cache(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// The peer: the file read forwards in 1 MB pieces, each searched with memmem for every signature.
double memmem_scan(const std::string& path, std::size_t& found) {
  auto start = Clock::now();
  int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> piece(1 << 20);
  found = 0;
  ssize_t n;
  for (off_t at = 0; (n = pread(fd, piece.data(), piece.size(), at)) > 0; at += n) {
    for (const char* p = piece.data();
         (p = static_cast<const char*>(
              memmem(p, static_cast<std::size_t>(piece.data() + n - p), kSignature.data(), 5)));
         ++p)
      ++found;
  }
  close(fd);
  return seconds_since(start);
}

// The peer on the sparse file: grep counting the lines with the signature, its output dropped.
double grep_count(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string pattern = kSignature;
  char* argv[] = {const_cast<char*>("grep"),       const_cast<char*>("-c"),
                  const_cast<char*>("-F"),         pattern.data(),
                  const_cast<char*>(path.c_str()), nullptr};
  auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = seconds_since(start);
  posix_spawn_file_actions_destroy(&actions);
  return seconds;
}

double locate(pc::headless::HeadlessPc& pc, const char* name, uint64_t& position) {
  double seconds = 0;
  pc.run([&](pc::Machine& m) {
    dkcfg::Dkcfg d(m);
    d.work_memory = d.screen.heap.allocate(dkcfg::kBlockSize);
    screen::install_break_handlers(d.screen);
    auto start = Clock::now();
    position = dkcfg::locate_block(d, name);
    seconds = seconds_since(start);
    screen::remove_break_handlers(d.screen);
    return 0;
  });
  return seconds;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// `ours` and `peer` in turns, `rounds` times, each after `before`: the medians.
void in_turns(int rounds, const std::function<void()>& before, const std::function<double()>& ours,
              const std::function<double()>& peer, double& ours_median, double& peer_median) {
  std::vector<double> a, b;
  for (int i = 0; i < rounds; ++i) {
    before();
    a.push_back(ours());
    before();
    b.push_back(peer());
  }
  ours_median = median(a);
  peer_median = median(b);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  test_support::TestFolder temp("dkcfg-bench");
  const std::filesystem::path folder = temp.root();
  const std::string big = (folder / "BIG.EXE").string(), sparse = (folder / "SPARSE.EXE").string();
  std::string fill = filler();
  write_program(big, 0, megabytes << 20, fill, true);
  write_program((folder / "REAL.EXE").string(), 0, 1 << 20, fill, true);
  const uint64_t sparse_size = uint64_t{4} << 30;
  write_program(sparse, 0, 1 << 20, fill, true);
  write_program(sparse, sparse_size - (1 << 20), 1 << 20, fill, false);

  pc::headless::HeadlessPc pc;
  pc.map_drive('C', folder.string());
  uint64_t position = 0;
  std::size_t found = 0;
  const double bytes = static_cast<double>(megabytes << 20);
  auto ours = [&] { return locate(pc, "BIG.EXE", position); };
  auto peer = [&] { return memmem_scan(big, found); };
  double ours_s, peer_s;

  in_turns(5, [] {}, ours, peer, ours_s, peer_s);
  std::printf("warm, %zu MB, block at %u (found at %llu, memmem found %zu):\n", megabytes, kBlockAt,
              static_cast<unsigned long long>(position), found);
  std::printf("  locate_block %8.1f ms %6.2f GB/s | memmem %8.1f ms %6.2f GB/s | %.2f x (goal: at most 1.1 x)\n",
              ours_s * 1e3, bytes / ours_s / 1e9, peer_s * 1e3, bytes / peer_s / 1e9, ours_s / peer_s);
  in_turns(5, [&] { drop_from_cache(big); }, ours, peer, ours_s, peer_s);
  std::printf("cold (dropped from the cache before each run), same file:\n");
  std::printf("  locate_block %8.1f ms %6.2f GB/s | memmem %8.1f ms %6.2f GB/s | %.2f x (goal: at most 1.1 x)\n",
              ours_s * 1e3, bytes / ours_s / 1e9, peer_s * 1e3, bytes / peer_s / 1e9, ours_s / peer_s);

  in_turns(
      5, [&] { drop_from_cache(sparse); }, [&] { return locate(pc, "SPARSE.EXE", position); },
      [&] { return grep_count(sparse); }, ours_s, peer_s);
  std::printf("4 GB sparse file, 1 MB of data at each end (found at %llu), cold:\n",
              static_cast<unsigned long long>(position));
  std::printf("  locate_block %8.1f ms | grep -c -F %8.1f ms | %+.1f ms (goal: at most +200 ms)\n", ours_s * 1e3,
              peer_s * 1e3, (ours_s - peer_s) * 1e3);

  double best_real = 1e9;
  for (int i = 0; i < 20; ++i) best_real = std::min(best_real, locate(pc, "REAL.EXE", position));
  std::printf("locate_block, 1 MB program file, warm: %.3f ms (found at %llu)\n", best_real * 1e3,
              static_cast<unsigned long long>(position));
  return 0;
}
