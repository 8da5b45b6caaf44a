// Starting the resident host: under the lock, with the socket bound before the host is forked,
// so that the first connection waits in its queue instead of finding nothing.
#include "resident_host/host_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "pc/log/debug_log.h"
#include "resident_host/arena_residents.h"
#include "resident_host/resident_machine.h"
#include "pc/link/runtime_folder.h"
#include "pc/link/unix_socket.h"

namespace pc::link {

namespace {

// How long a starter waits for a new host to say that it serves.
constexpr int kStartAnswerMs = 5000;

// The host's process: away from the terminal and the starter's files, in a session of its own;
// its own output and errors go to the debug log when there is one. It tells the starter on
// `report_fd` that it serves (an empty line) or why it cannot (a line of text).
[[noreturn]] void become_host(int listen_fd, int report_fd, HostPlace place, const Programs& programs,
                              const host::PlatformSettings& settings, const PrintRoom& room) {
  setsid();
  // Out of the way of 3 and 4 first, where they go.
  listen_fd = fcntl(listen_fd, F_DUPFD, 10);
  report_fd = fcntl(report_fd, F_DUPFD, 10);
  dup2(listen_fd, 3);
  dup2(report_fd, 4);
  int null = open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
  close_range(5, ~0U, 0);
  listen_fd = 3;
  report_fd = 4;
  std::string log_error;
  debug_log::open_from_environment(log_error);
  if (int log = debug_log::descriptor(); log >= 0) {
    dup2(log, 1);
    dup2(log, 2);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  auto tell = [&](const std::string& line) {
    std::string text = line + "\n";
    ssize_t ignored = write(report_fd, text.data(), text.size());
    (void)ignored;
    close(report_fd);
    report_fd = -1;
  };
  int code = 0;
  try {
    ResidentHost host(listen_fd, std::move(place), programs, settings);
    host.set_print_room(room);
    debug_log::write("host", "started, pid " + std::to_string(getpid()));
    tell("");
    host.serve();
  } catch (const std::exception& e) {
    debug_log::write("host", std::string("failed: ") + e.what());
    if (report_fd >= 0) tell(e.what());
    code = 1;
  } catch (...) {
    debug_log::write("host", "failed");
    if (report_fd >= 0) tell("it failed as it started");
    code = 1;
  }
  _exit(code);
}

// What the new host said: true once it serves, else false with its reason.
bool host_answer(int report_fd, std::string& error) {
  std::string got;
  pollfd p{report_fd, POLLIN, 0};
  while (got.find('\n') == std::string::npos) {
    int n = poll(&p, 1, kStartAnswerMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "the resident host did not say within 5 s whether it runs";
      return false;
    }
    char buf[256];
    ssize_t r = read(report_fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      error = "the resident host ended as it started";
      return false;
    }
    got.append(buf, static_cast<std::size_t>(r));
  }
  got.erase(got.find('\n'));
  if (got.empty()) return true;
  error = "the resident host cannot start: " + got;
  return false;
}

// Forks the host twice over, so that it belongs to nobody's session and nobody must wait for it.
bool start_host(int listen_fd, const HostPlace& place, const Programs& programs, const host::PlatformSettings& settings,
                const PrintRoom& room, std::string& error) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("cannot start the resident host: ") + std::strerror(errno);
    return false;
  }
  pid_t child = fork();
  if (child < 0) {
    error = std::string("cannot start the resident host: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    if (fork() == 0) become_host(listen_fd, report[1], place, programs, settings, room);
    _exit(0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  bool ok = host_answer(report[0], error);
  close(report[0]);
  return ok;
}

}  // namespace

std::unique_ptr<LinkClient> connect_or_start(const std::string& folder, const Programs& programs,
                                             const host::PlatformSettings& settings, std::string& error,
                                             const PrintRoom& room) {
  if (!prepare_runtime_folder(folder, FolderUse::create, error)) return nullptr;
  if (auto client = LinkClient::connect(folder)) return client;

  HostPlace place{socket_path(folder), lock_path(folder)};
  int lock = open(place.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);  // never through a link
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    error = "cannot take the lock " + place.lock + ": " + std::strerror(errno);
    if (lock >= 0) close(lock);
    return nullptr;
  }
  struct Unlock {
    int fd;
    ~Unlock() { close(fd); }
  } unlock{lock};

  // Another program may have started one while we waited for the lock.
  ConnectResult found = ConnectResult::absent;
  if (auto client = LinkClient::connect(folder, &found)) return client;
  if (found == ConnectResult::failed) {
    error = "a program at " + place.socket + " does not answer as the resident host";
    return nullptr;
  }
  if (found == ConnectResult::stale) unlink(place.socket.c_str());  // a host that ended without removing it

  int listen_fd = listen_socket(place.socket, error);
  if (listen_fd < 0) return nullptr;
  bool started = start_host(listen_fd, place, programs, settings, room, error);
  close(listen_fd);
  if (!started) {
    unlink(place.socket.c_str());
    return nullptr;
  }
  auto client = LinkClient::connect(folder);
  if (!client) error = "the resident host did not answer";
  return client;
}

bool would_stay_resident(const ProgramMain& main, std::string_view tail, const std::string& folder,
                         const host::PlatformSettings& settings) {
  ResidentMachine trial(settings);
  trial.use_folder(folder);
  run_program(trial.machine(), main, tail);
  return anything_resident(trial.machine());
}

}  // namespace pc::link
