// A test around the resident host: its own folder, with the runtime folder of the host inside it,
// commands run with the test's settings, and every host it saw stopped by its pid at the end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace desk::e2e {

// Waits until `test` holds; false when it has not after `limit`.
bool eventually(const std::function<bool()>& test, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

struct CommandResult {
  int code;
  std::string out;  // standard output and error together
};

class ResidentHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string run_dir() const { return dir_ + "/run"; }
  // Runs a command line in sh after `env_` (which begins with the runtime folder's setting).
  CommandResult sh(const std::string& command);
  // The running host's pid (remembered, so the test stops it); 0 when none answers.
  int host_pid();
  // True once the host has ended and taken its socket with it.
  bool host_ended(int pid);

  test_support::TestFolder temp_{"desk-host"};
  const std::string dir_ = temp_.root();
  std::string env_;
  std::vector<int> hosts_;
};

}  // namespace desk::e2e
