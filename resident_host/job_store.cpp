// The jobs' files: the characters appended as they come, the state file replaced whole, and the
// jobs a host before left behind taken up again.
#include "resident_host/job_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "pc/link/job_files.h"
#include "pc/link/runtime_folder.h"
#include "pc/log/debug_log.h"

namespace pc::link {

namespace {

// Makes every missing folder of `path` but the last, private, as the XDG rules ask.
void make_parents(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void log(const std::string& text) { debug_log::write("jobs", text); }

}  // namespace

JobStore::~JobStore() {
  for (auto& [number, fd] : open_files_) close(fd);
  if (lock_fd_ >= 0) close(lock_fd_);
}

bool JobStore::open(const std::string& folder, std::string& error) {
  make_parents(folder);
  if (!prepare_runtime_folder(folder, FolderUse::create, error, nullptr, "the folder of the printouts")) return false;
  // One host at a time keeps a folder's jobs.
  std::string lock = folder + "/jobs.lock";
  lock_fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0 || flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    error = "another resident host keeps its jobs in " + folder;
    if (lock_fd_ >= 0) close(lock_fd_);
    lock_fd_ = -1;
    return false;
  }
  folder_ = folder;
  DIR* d = opendir(folder.c_str());
  if (!d) {
    error = "cannot read " + folder + ": " + std::strerror(errno);
    return false;
  }
  closedir(d);
  std::vector<uint32_t> found = job_numbers(folder);
  for (uint32_t n : found) take_up(n);
  // Past every number found, also of the jobs not taken up: a new job never writes over their files.
  if (!found.empty()) next_ = std::max(next_, found.back() + 1);
  return true;
}

// A job a host before left: it waits again when it was complete and not yet begun; otherwise
// nobody can tell what of it reached the printer, and it is held so that nothing prints twice
// without the user's word.
void JobStore::take_up(uint32_t number) {
  std::optional<JobFile> file = read_job_file(folder_, number);
  if (!file) {
    log("job " + std::to_string(number) + ": its files are not whole; left as they are");
    return;
  }
  Job j;
  j.number = number;
  j.printer = file->printer;
  j.size = file->size;
  j.begun_s = file->begun_s;
  j.state = taken_up_state(*file, j.reason);
  j.complete = true;  // nothing more can come
  jobs_[number] = j;
  save(j, true);
  log("job " + std::to_string(number) + " of LPT" + std::to_string(j.printer + 1) + " taken up: " +
      job_state_name(j.state) + (j.reason.empty() ? "" : " (" + j.reason + ")"));
}

std::string JobStore::path(uint32_t number, const char* ext) const {
  return folder_ + "/" + std::to_string(number) + "." + ext;
}

// The state file is written aside and renamed over the old one: it is always whole. `durable`
// also waits until it is on the disk, where a crash must not undo it.
bool JobStore::save(const Job& job, bool durable) {
  std::string final_path = path(job.number, "job"), aside = final_path + ".new";
  int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  JobFile file{job.number, job.printer, job_state_name(job.state), job.complete, job.begun_s, job.reason, job.size};
  bool ok = write_all(fd, job_file_text(file)) && (!durable || fdatasync(fd) == 0);
  close(fd);
  if (!ok || rename(aside.c_str(), final_path.c_str()) != 0) {
    unlink(aside.c_str());
    return false;
  }
  if (durable) {
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  return true;
}

uint32_t JobStore::begin(int printer, pid_t pid, std::string& error) {
  Job j;
  j.number = next_;
  j.printer = printer;
  j.pid = pid;
  j.begun_s = static_cast<int64_t>(std::time(nullptr));
  int fd = ::open(path(j.number, "prn").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 || !save(j, false)) {
    error = "cannot write a job in " + folder_ + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    unlink(path(j.number, "prn").c_str());
    return 0;
  }
  ++next_;
  open_files_[j.number] = fd;
  jobs_[j.number] = j;
  log("job " + std::to_string(j.number) + " of LPT" + std::to_string(printer + 1) + " begins, from pid " +
      std::to_string(pid));
  return j.number;
}

bool JobStore::append(uint32_t number, std::string_view bytes, std::string& error) {
  Job* j = find(number);
  auto fd = open_files_.find(number);
  if (!j || fd == open_files_.end()) return false;
  if (!write_all(fd->second, bytes)) {
    error = "cannot write the job " + path(number, "prn") + ": " + std::strerror(errno);
    // What was written of these bytes is cut off again, so that the file holds whole calls only.
    if (ftruncate(fd->second, static_cast<off_t>(j->size)) != 0) error += " (and cannot cut it back)";
    return false;
  }
  j->size += bytes.size();
  return true;
}

void JobStore::complete(uint32_t number) {
  Job* j = find(number);
  if (!j || j->complete) return;
  if (auto fd = open_files_.find(number); fd != open_files_.end()) {
    fdatasync(fd->second);
    close(fd->second);
    open_files_.erase(fd);
  }
  j->complete = true;
  j->pid = 0;
  save(*j, true);
  log("job " + std::to_string(number) + " complete, " + std::to_string(j->size) + " characters");
}

std::string JobStore::read(uint32_t number, uint64_t offset, std::size_t n) {
  std::string out(n, '\0');
  int fd = ::open(path(number, "prn").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  ssize_t got = pread(fd, out.data(), n, static_cast<off_t>(offset));
  close(fd);
  out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return out;
}

void JobStore::set_printing(uint32_t number) {
  if (Job* j = find(number)) {
    j->state = JobState::printing;
    save(*j, true);
  }
}

void JobStore::hold(uint32_t number, const std::string& reason) {
  Job* j = find(number);
  if (!j) return;
  j->state = JobState::held;
  j->reason = reason;
  save(*j, true);
  log("job " + std::to_string(number) + " held: " + reason);
}

bool JobStore::retry(uint32_t number) {
  Job* j = find(number);
  if (!j || j->state != JobState::held) return false;
  j->state = JobState::waiting;
  j->reason.clear();
  j->sent = 0;
  save(*j, true);
  log("job " + std::to_string(number) + " waits again");
  return true;
}

void JobStore::remove(uint32_t number) {
  if (auto fd = open_files_.find(number); fd != open_files_.end()) {
    close(fd->second);
    open_files_.erase(fd);
  }
  unlink(path(number, "job").c_str());
  unlink(path(number, "prn").c_str());
  jobs_.erase(number);
}

Job* JobStore::find(uint32_t number) {
  auto it = jobs_.find(number);
  return it == jobs_.end() ? nullptr : &it->second;
}

Job* JobStore::next_for(int printer) {
  Job* waiting = nullptr;
  for (auto& [n, j] : jobs_) {
    if (j.printer != printer) continue;
    if (j.state == JobState::printing) return &j;
    if (j.state == JobState::waiting && !waiting) waiting = &j;
  }
  return waiting;
}

bool JobStore::busy() const {
  for (const auto& [n, j] : jobs_)
    if (j.state != JobState::held) return true;
  return false;
}

}  // namespace pc::link
