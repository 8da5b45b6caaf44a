// Starting the resident host: under the lock, with the socket bound before the host is forked,
// so that the first connection waits in its queue instead of finding nothing.
#include "resident_host/host_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "resident_host/arena_residents.h"
#include "resident_host/resident_machine.h"
#include "pc/link/runtime_folder.h"
#include "pc/link/unix_socket.h"

namespace pc::link {

namespace {

// The host's process: away from the terminal and the starter's files, in a session of its own.
[[noreturn]] void become_host(int listen_fd, HostPlace place, const Programs& programs,
                              const host::PlatformSettings& settings) {
  setsid();
  int null = open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
  if (null > 2) close(null);
  if (listen_fd != 3) {
    dup2(listen_fd, 3);
    listen_fd = 3;
  }
  close_range(4, ~0U, 0);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  int code = 0;
  try {
    ResidentHost host(listen_fd, std::move(place), programs, settings);
    host.serve();
  } catch (...) {
    code = 1;
  }
  _exit(code);
}

// Forks the host twice over, so that it belongs to nobody's session and nobody must wait for it.
bool start_host(int listen_fd, const HostPlace& place, const Programs& programs, const host::PlatformSettings& settings,
                std::string& error) {
  pid_t child = fork();
  if (child < 0) {
    error = std::string("cannot start the resident host: ") + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    if (fork() == 0) become_host(listen_fd, place, programs, settings);
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

std::unique_ptr<LinkClient> connect_or_start(const std::string& folder, const Programs& programs,
                                             const host::PlatformSettings& settings, std::string& error) {
  if (!prepare_runtime_folder(folder, FolderUse::create, error)) return nullptr;
  if (auto client = LinkClient::connect(folder)) return client;

  HostPlace place{socket_path(folder), lock_path(folder)};
  int lock = open(place.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
  bool started = start_host(listen_fd, place, programs, settings, error);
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
