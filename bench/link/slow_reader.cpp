// A printer that takes 1 KB a second, for the benchmarks: reads its standard input at a given
// rate (bytes per second) into a file, through a pipe made as small as Linux allows.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: slow_reader FILE BYTES_PER_SECOND\n");
    return 2;
  }
  fcntl(0, F_SETPIPE_SZ, 4096);
  FILE* out = std::fopen(argv[1], "ab");
  if (!out) return 1;
  long rate = std::atol(argv[2]);
  const long step = rate / 10 > 0 ? rate / 10 : 1;  // ten reads a second
  std::vector<char> buf(static_cast<std::size_t>(step));
  for (;;) {
    ssize_t n = read(0, buf.data(), buf.size());
    if (n <= 0) break;
    std::fwrite(buf.data(), 1, static_cast<std::size_t>(n), out);
    std::fflush(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(100 * n / step));
  }
  std::fclose(out);
  return 0;
}
