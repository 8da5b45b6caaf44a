// Reading a job's files, and the rule for a job a host before left.
#include "pc/link/job_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace pc::link {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::string jobs_folder(const std::string& runtime_folder) {
  if (!env("DESK_RUNTIME_DIR").empty()) return runtime_folder + "/jobs";
  std::string state = env("XDG_STATE_HOME");
  if (state.empty() || state[0] != '/') {  // the XDG rules ignore a relative one
    std::string home = env("HOME");
    if (home.empty() || home[0] != '/') return runtime_folder + "/jobs";
    state = home + "/.local/state";
  }
  return state + "/desk/jobs";
}

std::string job_file_text(const JobFile& j) {
  std::string reason = j.reason;  // a command's errors may have lines of their own
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return "printer=" + std::to_string(j.printer + 1) + "\nstate=" + j.state + "\ncomplete=" + (j.complete ? "1" : "0") +
         "\nbegun=" + std::to_string(j.begun_s) + "\nreason=" + reason + "\n";
}

std::vector<uint32_t> job_numbers(const std::string& folder) {
  std::vector<uint32_t> found;
  DIR* d = opendir(folder.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".job") != 0) continue;
    char* end = nullptr;
    unsigned long n = std::strtoul(name.c_str(), &end, 10);
    if (n > 0 && n < UINT32_MAX && end == name.c_str() + name.size() - 4) found.push_back(static_cast<uint32_t>(n));
  }
  closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<JobFile> read_job_file(const std::string& folder, uint32_t number) {
  std::string base = folder + "/" + std::to_string(number);
  std::ifstream in(base + ".job");
  JobFile j;
  j.number = number;
  j.printer = -1;
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "printer") j.printer = std::atoi(value.c_str()) - 1;
    else if (key == "state") j.state = value;
    else if (key == "complete") j.complete = value == "1";
    else if (key == "begun") j.begun_s = std::atoll(value.c_str());
    else if (key == "reason") j.reason = value;
  }
  struct stat st{};
  if (j.printer < 0 || j.printer > 2 || stat((base + ".prn").c_str(), &st) != 0) return std::nullopt;
  j.size = static_cast<uint64_t>(st.st_size);
  return j;
}

JobState taken_up_state(const JobFile& j, std::string& reason) {
  reason = j.reason;
  if (j.state == "held") return JobState::held;
  if (!j.complete) {
    reason = "incomplete: the resident host ended while its program printed it";
    return JobState::held;
  }
  if (j.state == "printing") {
    reason = "the resident host ended while printing it: part of it may have been printed, and a retry prints it "
             "whole again";
    return JobState::held;
  }
  reason.clear();
  return JobState::waiting;
}

}  // namespace pc::link
