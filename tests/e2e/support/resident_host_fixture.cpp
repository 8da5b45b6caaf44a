// The resident host test fixture.
#include "tests/e2e/support/resident_host_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "pc/link/link_client.h"
#include "tests/e2e/support/tmux_session.h"

namespace desk::e2e {

namespace fs = std::filesystem;

bool eventually(const std::function<bool()>& test, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!test()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void ResidentHostTest::SetUp() { env_ = "export DESK_RUNTIME_DIR=" + shell_quote(run_dir()) + "; "; }

void ResidentHostTest::TearDown() {
  host_pid();  // a host the test started last and did not ask for, one that stays resident
  for (int pid : hosts_)
    if (fs::exists("/proc/" + std::to_string(pid))) kill(pid, SIGTERM);
}

CommandResult ResidentHostTest::sh(const std::string& command) {
  std::string out = dir_ + "/out.txt";
  int st = std::system((env_ + command + " >" + shell_quote(out) + " 2>&1").c_str());
  return {WEXITSTATUS(st), read_file(out)};
}

int ResidentHostTest::host_pid() {
  auto client = pc::link::LinkClient::connect(run_dir());
  if (!client) return 0;
  hosts_.push_back(client->host_pid());
  return client->host_pid();
}

bool ResidentHostTest::host_ended(int pid) {
  return eventually(
      [&] { return !fs::exists("/proc/" + std::to_string(pid)) && !fs::exists(run_dir() + "/host.sock"); });
}

}  // namespace desk::e2e
