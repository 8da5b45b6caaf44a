// locate_block on a 100 MB program file whose block lies near its start (so the whole file is
// searched from its end), warm cache, beside a memchr scan for the signature over the same file
// read in large pieces; and on a real-sized (1 MB) program file. The filler is the bytes of the
// dkcfg executable itself, repeated, with its signature taken out: real program bytes.
//   bench_dkcfg_locate [size in MB]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "dkcfg/block_file.h"
#include "dkcfg/dkcfg.h"
#include "dkcfg/own_block.h"
#include "pc/headless/headless_pc.h"
#include "screen/break_handlers.h"
#include "tests/support/test_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kBlockAt = 64;
const std::string kSignature = std::string("ZTQ") + "DK";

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

void write_program(const std::string& path, std::size_t size, const std::string& fill) {
  std::string file;
  file.reserve(size);
  while (file.size() < size) file += fill.substr(0, size - file.size());
  dkcfg::ConfigBlock block = dkcfg::read_own_block();
  file.replace(kBlockAt, block.size(), reinterpret_cast<const char*>(block.data()), block.size());
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

// The reference: the file read in 1 MB pieces, each searched with memchr for the signature.
double memchr_scan(const std::string& path, std::size_t& found) {
  auto start = Clock::now();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<char> piece((1 << 20) + 8);
  found = std::string::npos;
  std::size_t base = 0, n;
  while ((n = std::fread(piece.data(), 1, 1 << 20, f)) > 0) {
    for (const char* p = piece.data(); (p = static_cast<const char*>(std::memchr(p, 'Z', piece.data() + n - p))); ++p)
      if (found == std::string::npos && std::memcmp(p, kSignature.data(), 5) == 0) found = base + (p - piece.data());
    base += n;
  }
  std::fclose(f);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double locate(pc::headless::HeadlessPc& pc, const char* name, uint64_t& position) {
  double seconds = 0;
  pc.run([&](pc::Machine& m) {
    dkcfg::Dkcfg d(m);
    d.work_memory = d.screen.heap.allocate(dkcfg::kBlockSize);
    screen::install_break_handlers(d.screen);
    auto start = Clock::now();
    position = dkcfg::locate_block(d, name);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    screen::remove_break_handlers(d.screen);
    return 0;
  });
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  test_support::TestFolder temp("dkcfg-bench");
  const std::filesystem::path folder = temp.root();
  std::string fill = filler();
  write_program((folder / "BIG.EXE").string(), megabytes << 20, fill);
  write_program((folder / "REAL.EXE").string(), 1 << 20, fill);

  pc::headless::HeadlessPc pc;
  pc.map_drive('C', folder.string());
  uint64_t position = 0;
  std::size_t found = 0;
  locate(pc, "BIG.EXE", position);  // warm the cache
  memchr_scan((folder / "BIG.EXE").string(), found);
  double best_locate = 1e9, best_scan = 1e9;
  for (int i = 0; i < 5; ++i) {
    best_locate = std::min(best_locate, locate(pc, "BIG.EXE", position));
    best_scan = std::min(best_scan, memchr_scan((folder / "BIG.EXE").string(), found));
  }
  double bytes = static_cast<double>(megabytes << 20);
  std::printf("locate_block, %zu MB, block at %u (found at %llu): %.1f ms, %.2f GB/s\n", megabytes, kBlockAt,
              static_cast<unsigned long long>(position), best_locate * 1e3, bytes / best_locate / 1e9);
  std::printf("memchr scan (reference), same file:              %.1f ms, %.2f GB/s (found at %zu)\n", best_scan * 1e3,
              bytes / best_scan / 1e9, found);
  std::printf("locate_block / memchr scan: %.2fx\n", best_locate / best_scan);

  double best_real = 1e9;
  for (int i = 0; i < 20; ++i) best_real = std::min(best_real, locate(pc, "REAL.EXE", position));
  std::printf("locate_block, 1 MB program file: %.3f ms (found at %llu)\n", best_real * 1e3,
              static_cast<unsigned long long>(position));
  return 0;
}
