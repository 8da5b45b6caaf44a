// The signal handler that removes the unfinished PDF.
#include "tools/deskprint/unfinished_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace deskprint {

namespace {

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler reads: a signal handler has only static storage to go by. Empty when there
// is no file to remove.
char unfinished_path[4096];

void remove_and_end(int sig) {
  if (unfinished_path[0]) unlink(unfinished_path);
  // The disposition is back to the default (SA_RESETHAND): the signal, raised again, ends the
  // process once this handler returns, with the status the caller expects of it.
  raise(sig);
}

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEnding) sigaddset(&set, s);
  return set;
}

}  // namespace

UnfinishedFile::UnfinishedFile() {
  unfinished_path[0] = 0;
  struct sigaction a{};
  a.sa_handler = remove_and_end;
  a.sa_flags = SA_RESETHAND;
  sigemptyset(&a.sa_mask);
  for (std::size_t i = 0; i < std::size(kEnding); ++i) {
    sigaction(kEnding[i], &a, &previous_[i]);
    // A signal the shell had us ignore (a job started with & in a script) stays ignored.
    if (previous_[i].sa_handler == SIG_IGN) sigaction(kEnding[i], &previous_[i], nullptr);
  }
}

UnfinishedFile::~UnfinishedFile() {
  release();
  for (std::size_t i = 0; i < std::size(kEnding); ++i) sigaction(kEnding[i], &previous_[i], nullptr);
}

int UnfinishedFile::create(std::string& name_template) {
  if (name_template.size() >= sizeof unfinished_path) return errno = ENAMETOOLONG, -1;
  // No signal between the file's creation and the handler knowing its name.
  sigset_t ending = ending_set(), before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  int fd = mkostemp(name_template.data(), O_CLOEXEC);
  int error = errno;
  if (fd >= 0) std::memcpy(unfinished_path, name_template.c_str(), name_template.size() + 1);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return fd;
}

void UnfinishedFile::release() { unfinished_path[0] = 0; }

}  // namespace deskprint
