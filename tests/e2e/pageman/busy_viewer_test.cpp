// pageman while it prints a large document into a file printer, in a real terminal: Esc stops the
// printout after the byte in progress and keys typed meanwhile are dropped; a request to end
// (SIGTERM, SIGHUP) ends it promptly and gives the terminal back as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/support/tmux_session.h"

namespace {

using desk::e2e::read_file;
using desk::e2e::shell_quote;
using desk::e2e::TmuxSession;

// A document of 100 topics of 400 lines (about 2 MB: printing it takes seconds), then the viewer;
// after it, the exit status and the terminal's line modes.
std::string script() {
  return "awk 'BEGIN { for (t = 1; t <= 100; t++) { printf \"@topic Topic %d\\nTopic %d~\\n\", t, t\n" "  for (l = 1; l <= 400; l++) printf \"Line %d of topic %d, with a few words of text.\\n\", l, t } }' >doc.txt\n" +
         shell_quote(PAGEDOC) + " doc.txt DOC >/dev/null || echo BUILD FAILED\n" + "DESK_LPT1=\"$PWD/paper.prn\" " +
         shell_quote(PAGEMAN) +
         " DOC\necho EXIT=$?\nstty -a | tr ' ' '\\n' | grep -x -e '-*icanon' -e '-*echo' | tr '\\n' ' '; echo MODES\n" "exec sleep 600";
}

// Starts the printout of the whole document and waits until paper comes out.
void start_printing(TmuxSession& t) {
  ASSERT_TRUE(t.wait_for_text("F6-Print All", std::chrono::seconds(20))) << t.screen();
  t.send_keys("F6");
  ASSERT_TRUE(t.wait_for_text("Press Enter to print or Esc to cancel.")) << t.screen();
  t.send_keys("Enter");
  std::string paper = t.dir() + "/paper.prn";
  for (int i = 0; i < 500 && read_file(paper).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(read_file(paper).empty()) << "nothing printed\n" << t.screen();
}

TEST(BusyViewer, EscStopsThePrintoutAndKeysTypedMeanwhileAreDropped) {
  TmuxSession t(script());
  start_printing(t);
  t.send_keys("Down");  // taken by the printing loop and dropped
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text(">Topic 1", std::chrono::seconds(5))) << "the menu is back\n" << t.screen();
  std::string paper = read_file(t.dir() + "/paper.prn");
  std::string document = read_file(t.dir() + "/DOC.QTA");
  ASSERT_FALSE(paper.empty());
  EXPECT_LT(paper.size(), document.size() / 2) << "printing went on";
  EXPECT_EQ(paper.back(), '\f') << "the printout ends with a form feed";
  EXPECT_NE(t.screen().find(">Topic 1"), std::string::npos) << "the Down typed while printing moved nothing";
  // The menu works on: the next Down moves the selection, and Esc ends the viewer.
  t.send_keys("Down");
  ASSERT_TRUE(t.wait_for_text(">Topic 2")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
}

TEST(BusyViewer, ARequestToEndStopsABusyPrintoutAndGivesTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP}) {
    TmuxSession t(script());
    start_printing(t);
    int pid = t.program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(t.wait_for_text("MODES")) << "signal " << sig << "\n" << t.screen();
    std::string shown = t.screen();
    EXPECT_NE(shown.find("EXIT=" + std::to_string(128 + sig)), std::string::npos) << shown;
    EXPECT_NE(shown.find("icanon echo MODES"), std::string::npos) << "line editing and echo are back\n" << shown;
    EXPECT_EQ(t.pane("#{alternate_on}"), "0") << "the full screen was left";
  }
}

}  // namespace
