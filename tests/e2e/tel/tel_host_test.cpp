// tel on Linux, end to end: installed, it lives in a resident host of the test's own runtime
// folder; tel find and tel list answer from that copy; teledit in tmux finds it there, and its
// save changes what tel find answers at once; one host serves tel and spl whichever came first;
// tel remove ends the host when it was the last resident. Every host is stopped by its pid.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "pc/link/link_client.h"
#include "tests/e2e/support/resident_host_fixture.h"
#include "tests/e2e/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using desk::e2e::eventually;
using desk::e2e::read_file;
using desk::e2e::shell_quote;
using desk::e2e::TmuxSession;
using namespace std::chrono_literals;

const std::string kTel = shell_quote(DESK_TEL);
const std::string kTeledit = shell_quote(DESK_TELEDIT);
const std::string kSpl = shell_quote(DESK_SPL);

class TelHost : public desk::e2e::ResidentHostTest {
 protected:
  void SetUp() override {
    ResidentHostTest::SetUp();
    work_ = dir_ + "/work";
    fs::create_directory(work_);
    fs::copy_file(TEL_SAMPLE, work_ + "/TEL.DAT");
    env_ += "export DESK_LPT1=" + shell_quote(dir_ + "/lpt1.txt") + "; cd " + shell_quote(work_) + " && ";
  }

  std::string work_;
};

TEST_F(TelHost, InstallFindAndRemoveInTheHost) {
  desk::e2e::CommandResult r = sh(kTel + " find SMITH");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "TEL is not installed.\n");
  EXPECT_EQ(host_pid(), 0) << "a run that keeps nothing starts no host";

  r = sh(kTel + " 4096");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "TEL installed: 28 entries, 945 of 4096 bytes of its directory area.\n");
  int pid = host_pid();
  ASSERT_NE(pid, 0);

  struct Case {
    const char* command;
    int code;
    const char* answer;
  } cases[] = {
      {" find SMITH", 0, "SMITH, A                 555-0001"},
      {" find smiths", 0, "SMITHSON, C              555-0003                   Neighbour at no. 12"},
      {" find NOBODY", 1, "No entry for NOBODY."},
      {" list", 0, "28 entries."},
      {" 4096", 1, "TEL is already installed."},
  };
  for (const Case& c : cases) {
    r = sh(kTel + c.command);
    EXPECT_EQ(r.code, c.code) << c.command;
    EXPECT_NE(r.out.find(c.answer), std::string::npos) << c.command << "\n" << r.out;
  }
  EXPECT_EQ(host_pid(), pid) << "every run went to the one host";

  // The copy is the host's: the file changing does not change what tel answers.
  fs::remove(work_ + "/TEL.DAT");
  EXPECT_EQ(sh(kTel + " find SMITH").code, 0);

  r = sh(kTel + " remove");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "TEL removed.\n");
  EXPECT_TRUE(host_ended(pid)) << "nothing resident is left";
  EXPECT_EQ(sh(kTel + " list").out, "TEL is not installed.\n");
}

TEST_F(TelHost, TeleditSaveChangesWhatTelFindAnswers) {
  ASSERT_EQ(sh(kTel).code, 0);
  int pid = host_pid();
  ASSERT_NE(pid, 0);
  EXPECT_EQ(sh(kTel + " find NEWMAN").out, "No entry for NEWMAN.\n");

  TmuxSession t(env_ + kTeledit + "\necho EXIT=$?\nexec sleep 600");
  ASSERT_TRUE(t.wait_for_text("Press Enter to continue...")) << t.screen();
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
  t.send_text("newman");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("New record")) << t.screen();
  t.send_text("rj5551111");
  ASSERT_TRUE(t.wait_for_text("555-1111")) << t.screen();
  t.send_keys("F10");
  ASSERT_TRUE(t.wait_for_text("F10 Save phone directory")) << t.screen();
  t.send_keys("F10");
  ASSERT_TRUE(t.wait_for_text("Directory saved and changes effective.")) << t.screen();

  // At once, while teledit still runs.
  desk::e2e::CommandResult r = sh(kTel + " find newman");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("NEWMAN, RJ               555-1111"), std::string::npos) << r.out;
  EXPECT_NE(sh(kTel + " list").out.find("29 entries."), std::string::npos);

  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  EXPECT_EQ(host_pid(), pid);
  EXPECT_EQ(sh(kTel + " remove").code, 0);
  EXPECT_TRUE(host_ended(pid));
}

TEST_F(TelHost, AnAreaTooSmallLeavesTheCopyAsItWas) {
  ASSERT_EQ(sh(kTel + " 945").code, 0) << "exactly the sample's size";
  int pid = host_pid();
  ASSERT_NE(pid, 0);
  TmuxSession t(env_ + kTeledit + "\necho EXIT=$?\nexec sleep 600");
  ASSERT_TRUE(t.wait_for_text("Press Enter to continue...")) << t.screen();
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
  t.send_text("newman");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("New record")) << t.screen();
  t.send_text("rj5551111");
  ASSERT_TRUE(t.wait_for_text("555-1111")) << t.screen();
  t.send_keys("F10");
  ASSERT_TRUE(t.wait_for_text("F10 Save phone directory")) << t.screen();
  t.send_keys("F10");
  ASSERT_TRUE(t.wait_for_text("Directory saved - changes become effective after next system reset.")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  EXPECT_EQ(sh(kTel + " find NEWMAN").code, 1);
  EXPECT_NE(sh(kTel + " list").out.find("28 entries."), std::string::npos);
  EXPECT_EQ(sh(kTel + " remove").code, 0);
  EXPECT_TRUE(host_ended(pid));
}

TEST_F(TelHost, OneHostServesTelAndSplWhicheverCameFirst) {
  struct Order {
    const char* name;
    std::string first_install, second_install, first_remove, second_remove;
  } orders[] = {
      {"spl first", kSpl, kTel, kTel + " remove", kSpl + " 0"},
      {"tel first", kTel, kSpl, kSpl + " 0", kTel + " remove"},
  };
  for (const Order& o : orders) {
    ASSERT_EQ(sh(o.first_install).code, 0) << o.name;
    int pid = host_pid();
    ASSERT_NE(pid, 0) << o.name;
    ASSERT_EQ(sh(o.second_install).code, 0) << o.name;
    EXPECT_EQ(host_pid(), pid) << o.name;
    EXPECT_EQ(sh(kTel + " find SMITH").code, 0) << o.name;
    EXPECT_EQ(sh(o.first_remove).code, 0) << o.name;
    EXPECT_EQ(host_pid(), pid) << o.name << ": one resident is left";
    EXPECT_EQ(sh(o.second_remove).code, 0) << o.name;
    EXPECT_TRUE(host_ended(pid)) << o.name;
  }
}

}  // namespace
