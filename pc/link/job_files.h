// The files a resident host keeps its printers' jobs in, as a reader sees them: where they lie,
// what a job's state file says, and what the next host makes of a job a host before left. The
// host's job store (resident_host/job_store) writes them; splc reads them when no host runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/link/protocol.h"

namespace pc::link {

// One job as its files say: NUMBER.job ("key=value" lines) and the size of NUMBER.prn.
struct JobFile {
  uint32_t number = 0;
  int printer = 0;        // 0 to 2
  std::string state;      // "waiting", "printing", "held"
  bool complete = false;  // its program had ended it
  int64_t begun_s = 0;    // the wall-clock second its first character came
  std::string reason;     // why it is held
  uint64_t size = 0;      // characters in NUMBER.prn
};

// The folder for the jobs of the host whose socket lies in `runtime_folder`: beside it when the
// user named that folder (DESK_RUNTIME_DIR), else $XDG_STATE_HOME/desk/jobs
// (~/.local/state/desk/jobs), which a logout or a restart does not clear.
std::string jobs_folder(const std::string& runtime_folder);

// A job's state file: "key=value" lines, a reason the rest of its line.
std::string job_file_text(const JobFile& j);
// The numbers of the jobs in `folder`, in order.
std::vector<uint32_t> job_numbers(const std::string& folder);
// The job's files as they are; none when they are not whole (a state file without its
// characters, or one that names no printer).
std::optional<JobFile> read_job_file(const std::string& folder, uint32_t number);
// What a host makes of a job a host before left: a complete waiting job waits again; one that
// was incomplete or being printed is held, with the reason (nobody can tell what of it reached
// the printer); a held one keeps its reason.
JobState taken_up_state(const JobFile& j, std::string& reason);

}  // namespace pc::link
