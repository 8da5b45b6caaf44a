// The resident host's printouts on disk: each program's printout (and each `splc print`) is a job
// of its printer, kept in a private folder of the user's until the printer has it whole. A job is
// two files (pc/link/job_files): NUMBER.prn, the characters as the program printed them, and
// NUMBER.job, a few lines that say its printer and state, replaced whole (written aside, then
// renamed) at each change, so that a job is always in one known state on disk. A host that ends
// without printing a job, or is killed, leaves it there: the next host waits with it, or holds it
// when it cannot tell what of it reached the printer.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pc/link/job_files.h"
#include "pc/link/protocol.h"

namespace pc::link {

struct Job {
  uint32_t number = 0;
  int printer = 0;         // 0 to 2
  JobState state = JobState::waiting;
  bool complete = false;   // its program has ended it; until then more may come
  uint64_t size = 0;       // characters in its file
  uint64_t sent = 0;       // of them given to the printer service
  int64_t begun_s = 0;     // the wall-clock second its first character came
  pid_t pid = 0;           // the program printing it, while it is not complete
  std::string reason;      // why it is held
};

class JobStore {
 public:
  JobStore() = default;
  ~JobStore();
  JobStore(const JobStore&) = delete;
  JobStore& operator=(const JobStore&) = delete;

  // Takes `folder` (made 0700 when missing, and used only when it is this user's and private, as
  // the runtime folder is) and the jobs a host before left there: complete waiting jobs wait
  // again; one that was incomplete or being printed is held, with the reason. False with the
  // reason in `error`.
  bool open(const std::string& folder, std::string& error);
  const std::string& folder() const { return folder_; }

  // A new job for `printer`, incomplete: its number, or 0 with the reason in `error`.
  uint32_t begin(int printer, pid_t pid, std::string& error);
  // Adds characters to an incomplete job. False with the reason (a full disk) in `error`.
  bool append(uint32_t number, std::string_view bytes, std::string& error);
  // Its program has ended the job: the characters are made durable, then it is marked complete.
  void complete(uint32_t number);
  // Up to `n` characters of the job from `offset`.
  std::string read(uint32_t number, uint64_t offset, std::size_t n);

  void set_printing(uint32_t number);
  void hold(uint32_t number, const std::string& reason);
  // A held job waits again, to be printed from its first character.
  bool retry(uint32_t number);
  // Drops the job's files: it was printed, or cancelled.
  void remove(uint32_t number);

  Job* find(uint32_t number);
  // The first job of `printer` that is printing, else the first waiting one; null when none.
  Job* next_for(int printer);
  // Every job, in the order they came.
  const std::map<uint32_t, Job>& jobs() const { return jobs_; }
  // True while a job is to be printed (waiting, printing, or still coming).
  bool busy() const;

 private:
  std::string path(uint32_t number, const char* ext) const;
  bool save(const Job& job, bool durable);
  void take_up(uint32_t number);
  int data_fd(uint32_t number);

  std::string folder_;
  int lock_fd_ = -1;
  std::map<uint32_t, Job> jobs_;
  std::map<uint32_t, int> open_files_;  // the data files of incomplete jobs, for appending
  uint32_t next_ = 1;
};

}  // namespace pc::link
