// A throwaway tmux server for end-to-end tests: its own folder and socket, one window of a given
// size running a shell script, and ways to type keys and read the screen back. The server is
// stopped through its own socket when the session ends.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace desk::e2e {

class TmuxSession {
 public:
  // Runs `script` (sh syntax) in a window of `columns` x `rows`, with TERM=tmux-256color.
  explicit TmuxSession(const std::string& script, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The folder that belongs to this session (its socket lives there too).
  const std::string& dir() const { return dir_; }

  // The screen as text, or with its colours and attributes as escape sequences.
  std::string screen(bool with_attributes = false);
  std::vector<std::string> rows(bool with_attributes = false);
  // A tmux format evaluated for the pane, e.g. "#{cursor_x}".
  std::string pane(const std::string& format);

  void send_keys(const std::string& key_name);  // tmux key names: F1, C-Home, M-X ...
  void send_text(const std::string& text);      // literal text

  // Waits until the screen satisfies `test`; false when it has not after `limit`.
  bool wait_for(const std::function<bool(const std::string&)>& test,
                std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  bool wait_for_text(const std::string& text, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

  void resize(int columns, int rows);
  // Process id of the program the script started (the first process below the pane that is not
  // a shell), 0 when none.
  int program_pid();

 private:
  int tmux(const std::string& args);
  std::string tmux_output(const std::string& args);

  test_support::TestFolder folder_{"desk-e2e"};
  const std::string dir_ = folder_.root();
  std::string socket_;
};

// A whole file's bytes ("" when it cannot be read).
std::string read_file(const std::string& path);
// CPU time (user + system) a process has used, in ticks of 1/100 s.
long cpu_ticks(int pid);
// Single-quoted for sh.
std::string shell_quote(const std::string& s);

}  // namespace desk::e2e
