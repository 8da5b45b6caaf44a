// tmux driven through its command line.
#include "tests/e2e/support/tmux_session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace desk::e2e {

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TmuxSession::TmuxSession(const std::string& script, int columns, int rows) {
  socket_ = dir_ + "/sock";
  std::ofstream(dir_ + "/run.sh") << "export TERM=tmux-256color\ncd " << shell_quote(dir_) << "\n" << script << "\n";
  // The pane's shell is /bin/sh whatever the user's login shell is (bash, zsh, nologin ...), so
  // the process tree below the pane is the same for everyone.
  tmux("-f /dev/null start-server \\; set-option -g default-shell /bin/sh \\; new-session -d -x " +
       std::to_string(columns) + " -y " + std::to_string(rows) + " " +
       shell_quote("exec sh " + shell_quote(dir_ + "/run.sh")));
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

int TmuxSession::tmux(const std::string& args) {
  return std::system(("tmux -S " + shell_quote(socket_) + " " + args + " >/dev/null 2>&1").c_str());
}

std::string TmuxSession::tmux_output(const std::string& args) {
  std::string out = dir_ + "/tmux.out";
  std::system(("tmux -S " + shell_quote(socket_) + " " + args + " >" + shell_quote(out) + " 2>/dev/null").c_str());
  return read_file(out);
}

std::string TmuxSession::screen(bool with_attributes) {
  return tmux_output(std::string("capture-pane -p") + (with_attributes ? " -e" : ""));
}

std::vector<std::string> TmuxSession::rows(bool with_attributes) {
  std::vector<std::string> out;
  std::stringstream s(screen(with_attributes));
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

std::string TmuxSession::pane(const std::string& format) {
  std::string out = tmux_output("display-message -p " + shell_quote(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxSession::send_keys(const std::string& key_name) { tmux("send-keys " + key_name); }

void TmuxSession::send_text(const std::string& text) { tmux("send-keys -l " + shell_quote(text)); }

bool TmuxSession::wait_for(const std::function<bool(const std::string&)>& test, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (test(screen())) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds limit) {
  return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, limit);
}

void TmuxSession::resize(int columns, int rows) {
  tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// The first process below the pane that is not a shell: the pane's sh, the script's sh and any
// sh a shell forks on the way are passed over, however a shell chooses to start commands.
int TmuxSession::program_pid() {
  std::error_code ec;
  fs::path shell = fs::canonical("/bin/sh", ec);
  std::vector<std::string> queue{pane("#{pane_pid}")};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const std::string& pid = queue[i];
    if (i > 0 && fs::read_symlink("/proc/" + pid + "/exe", ec) != shell) return std::stoi(pid);
    std::stringstream children(read_file("/proc/" + pid + "/task/" + pid + "/children"));
    for (std::string child; children >> child;) queue.push_back(child);
  }
  return 0;
}

long cpu_ticks(int pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return 0;
  std::stringstream s(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && s >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

}  // namespace desk::e2e
