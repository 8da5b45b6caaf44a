// Jobs in the background of an interactive shell, as a user (or a build tool) starts them: a
// program that only prints runs to its end there, and a full-screen program waits, touching
// nothing, until `fg`; neither is ever "Stopped (tty output)", and the terminal is as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using desk::e2e::shell_quote;
using desk::e2e::TmuxSession;

// An interactive bash (job control on, readline editing the command line: the modes the shell
// has while it waits for a line differ from the ones it gives a command) in the session's
// folder, with a minimal prompt.
TmuxSession shell() { return TmuxSession("PS1='$ ' exec bash --norc --noprofile -i"); }

void type_line(TmuxSession& t, const std::string& line) {
  t.send_text(line);
  t.send_keys("Enter");
}

TEST(Background, ToolsAndTheSampleBuildStepRunToTheirEnd) {
  TmuxSession t = shell();
  fs::copy_file(TEL_SAMPLE_CSV, t.dir() + "/TELSAMPL.CSV");
  struct Job {
    std::string command;
    int status;
  };
  const Job jobs[] = {
      {shell_quote(DESK_TELCSV) + " import TELSAMPL.CSV", 0},  // the build step that makes the sample
      {shell_quote(DESK_TELCSV) + " export out.csv", 0},
      {shell_quote(DESK_TEL) + " list", 1},  // "TEL is not installed."
      {shell_quote(DESK_TELRESTR), 1},                       // no TEL.BAK to restore
  };
  int n = 0;
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.command);
    std::string done = "DONE" + std::to_string(++n) + "=";
    type_line(t, job.command + " & wait $!; echo " + done + "$?");
    ASSERT_TRUE(t.wait_for_text(done + std::to_string(job.status))) << t.screen();
    EXPECT_EQ(t.screen().find("Stopped"), std::string::npos) << t.screen();
  }
  EXPECT_TRUE(fs::exists(t.dir() + "/out.csv"));
}

TEST(Background, AFullScreenProgramWaitsForTheForeground) {
  TmuxSession t = shell();
  type_line(t, "stty -a > before.txt; " + shell_quote(DESK_TELEDIT) + " &");
  ASSERT_TRUE(t.wait_for_text("teledit: in the background; waiting for the foreground (fg)")) << t.screen();
  type_line(t, "echo STILL-HERE");
  ASSERT_TRUE(t.wait_for_text("STILL-HERE\n")) << "the shell keeps the terminal: " << t.screen();
  EXPECT_EQ(t.screen().find("Stopped"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("Telephone Book Resident"), std::string::npos) << "nothing drawn yet";

  type_line(t, "fg");
  ASSERT_TRUE(t.wait_for_text("Press Enter to continue...")) << t.screen();
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("Phone Directory Editor")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("Phone Directory Editor") == std::string::npos; }))
      << t.screen();
  type_line(t, "stty -a > after.txt; cmp before.txt after.txt && echo SAME-MODES");
  EXPECT_TRUE(t.wait_for_text("SAME-MODES")) << t.screen();
}

}  // namespace
