// What the directory editor's tests share: a temporary folder as drive C:, directory files
// built from records, and the editor run on a headless PC with a key script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/headless/headless_pc.h"
#include "pc/machine/keyboard.h"
#include "pc/assembly/runner.h"
#include "teledit/record.h"
#include "tests/support/test_folder.h"

namespace teledit::test {

using pc::headless::HeadlessPc;

// The bytes of one record, length byte first.
std::string record_bytes(const std::string& name, const std::string& initials = "  ", int format = 1,
                         const std::string& number = "5551234", const std::string& extension = "",
                         const std::string& comments = "");
// A record of exactly `length` bytes (12 to 81), named `name` and padded in its comments.
std::string record_of_length(int length, const std::string& name = "A");

struct PowerCut {};

class TeleditTest : public ::testing::Test {
 protected:
  TeleditTest();

  std::string path(const std::string& name) const { return folder_.at(name).string(); }
  void write_file(const std::string& name, const std::string& bytes) const;
  std::string read_file(const std::string& name) const;
  bool exists(const std::string& name) const;

  // Runs the editor with the keys queued so far; its exit status.
  int run(const std::string& tail = "");
  // Runs a companion tool on the same machine (a resident stays); its exit status, and in `out`
  // what it wrote on standard output, in `tool_errors` what it wrote on standard error. `tail`
  // as DOS keeps it, from its leading blank.
  int run_tool(const pc::ProgramMain& main, const std::string& tail, std::string& out);
  std::string tool_errors;
  // Title screen passed with Enter.
  void past_title() { pc_->key(pc::keys::kEnter); }
  void type(const std::string& text) { pc_->type(text); }
  void key(pc::KeyStroke k) { pc_->key(k); }
  void fkey(int n) { pc_->key(pc::keys::function_key(n)); }
  // Row and column from 1, as the editor counts.
  std::string at(int row, int column, int count) const { return pc_->text(row - 1, column - 1, count); }
  std::string row(int r) const { return pc_->row_text(r - 1); }
  uint8_t attr(int row, int column) const { return pc_->attr_at(row - 1, column - 1); }
  bool blank_screen() const { return pc_->screen_text().find_first_not_of('\n') == std::string::npos; }
  // Tones of 800 Hz: the editor's refusals.
  int refusals() const;
  // Takes a snapshot of the screen when the program next waits for a key.
  void snapshot(std::string& into);

  // Counts the DOS file calls (create, open, close, read, write, delete, rename) from now on;
  // the call numbered `fail_at` (from 1) fails with access denied, or with `power_cut` the
  // machine stops there: PowerCut is thrown out of run().
  void hook_file_calls(int fail_at, bool power_cut = false);
  int file_calls() const { return file_calls_; }
  // Counting starts when the program next waits for a key.
  void arm_when_waiting() {
    pc_->action([this] { armed_ = true; });
  }

  std::unique_ptr<HeadlessPc> pc_;
  int file_calls_ = 0;
  bool armed_ = false;
  test_support::TestFolder folder_{"teledit-test"};
  const std::filesystem::path dir_ = folder_.root();  // drive C:
};

}  // namespace teledit::test
