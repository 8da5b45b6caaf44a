// The debug log: one descriptor for the process, opened for appending, one write() per line so
// that lines of several processes sharing the file stay whole.
#include "pc/log/debug_log.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace pc::debug_log {

namespace {
// The log belongs to the process, not to a program: it is opened once at start-up and only
// ever appended to.
std::atomic<int>& log_fd() {
  static std::atomic<int> fd{-1};
  return fd;
}
}  // namespace

bool open(const std::string& path, std::string& error) {
  int fd = -1;
  if (!path.empty()) {
    // Never through a link: in a shared folder another user could plant one naming a file of
    // ours (or, for root, anybody's) for the log to be appended to.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      error = "cannot open the log " + path + ": " +
              (errno == ELOOP ? std::string("it is a symbolic link; name the file itself") : std::strerror(errno));
      return false;
    }
  }
  int old = log_fd().exchange(fd);
  if (old >= 0) ::close(old);
  return true;
}

bool open_from_environment(std::string& error) {
  const char* path = std::getenv("DESK_LOG");
  if (!path || !*path) return true;
  return open(path, error);
}

bool enabled() { return log_fd().load() >= 0; }
int descriptor() { return log_fd().load(); }
void adopt(int fd) { log_fd().store(fd); }

void write(std::string_view topic, std::string_view text) {
  int fd = log_fd().load();
  if (fd < 0) return;
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm local{};
  localtime_r(&tv.tv_sec, &local);
  char stamp[64];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03ld [%ld] ", static_cast<long>(tv.tv_usec / 1000),
                static_cast<long>(getpid()));
  std::string line = stamp;
  line.append(topic).append(": ").append(text);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  line += '\n';
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;  // a log that cannot be written is no reason to stop
}

}  // namespace pc::debug_log
