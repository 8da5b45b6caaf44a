// teledit in tmux on a copy of the sample directory: a search stepping through its matches, a new
// record added and saved (the previous file kept as TEL.BAK), the quit dialog, the listing
// scrolling by one line, a print into a file printer, the usage screen left on the terminal, and a
// run without a controlling terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/support/tmux_session.h"

namespace {

using desk::e2e::read_file;
using desk::e2e::shell_quote;
using desk::e2e::TmuxSession;
namespace fs = std::filesystem;

// A folder of its own with a copy of the sample directory.
struct Folder {
  Folder() : dir(holder.dir() + "/work") {
    fs::create_directories(dir);
    fs::copy_file(TEL_SAMPLE, dir + "/TEL.DAT");
  }
  TmuxSession holder{"exec sleep 600"};
  std::string dir;
};

// teledit in `dir`, then its exit status on the terminal.
std::string script(const std::string& dir, const std::string& args = "", const std::string& env = "") {
  return "cd " + shell_quote(dir) + " && " + env + " " + shell_quote(TELEDIT_PROGRAM) + " " + args +
         "\necho EXIT=$?\nexec sleep 600";
}

// Past the title box to the main screen.
void to_main_screen(TmuxSession& t) {
  ASSERT_TRUE(t.wait_for_text("Press Enter to continue...")) << t.screen();
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
}

// Esc with a pause after it, so that the terminal does not read it with the next letter as Alt.
void escape_alone(TmuxSession& t) {
  t.send_keys("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

std::string row(TmuxSession& t, int r) { return t.rows().at(static_cast<std::size_t>(r - 1)); }

TEST(TeleditOnTerminal, SearchStepsThroughTheMatches) {
  Folder f;
  TmuxSession t(script(f.dir));
  to_main_screen(t);
  t.send_text("smi");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("Existing record")) << t.screen();
  EXPECT_EQ(row(t, 5).substr(22), "Last name:  SMITH") << t.screen();
  EXPECT_NE(row(t, 9).find("555-0001"), std::string::npos) << t.screen();
  EXPECT_EQ(row(t, 22).substr(0, 24), "PgDn Next matching entry");
  EXPECT_EQ(t.pane("#{cursor_y},#{cursor_x}"), "8,34") << "editing starts in the phone number";
  t.send_keys("PgDn");
  ASSERT_TRUE(t.wait_for_text("1(312)555-0002")) << t.screen();
  t.send_keys("PgDn");
  ASSERT_TRUE(t.wait_for_text("SMITHSON")) << t.screen();
  EXPECT_EQ(t.screen().find("Next matching entry"), std::string::npos) << "SMYTHE does not begin with SMI";
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  EXPECT_EQ(read_file(f.dir + "/TEL.DAT"), read_file(TEL_SAMPLE));
  EXPECT_FALSE(fs::exists(f.dir + "/TEL.BAK"));
}

// Started with setsid, teledit has no controlling terminal: it draws on its standard input and
// output, the terminal, and reads its keys there.
TEST(TeleditOnTerminal, RunsWithoutAControllingTerminal) {
  Folder f;
  TmuxSession t(script(f.dir, "", "setsid -w"));
  to_main_screen(t);
  t.send_text("smi");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("Existing record")) << t.screen();
  EXPECT_EQ(row(t, 5).substr(22), "Last name:  SMITH") << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
}

TEST(TeleditOnTerminal, AddsARecordAndSavesIt) {
  Folder f;
  TmuxSession t(script(f.dir));
  to_main_screen(t);
  t.send_text("newman");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("New record")) << t.screen();
  EXPECT_EQ(t.pane("#{cursor_y},#{cursor_x}"), "6,34") << "editing starts in the initials";
  t.send_text("rj5551111");  // the fields fill and move on: initials, exchange, line number
  ASSERT_TRUE(t.wait_for_text("555-1111")) << t.screen();
  t.send_keys("F10");
  ASSERT_TRUE(t.wait_for_text("F10 Save phone directory")) << t.screen();
  EXPECT_NE(row(t, 11).find("965 characters"), std::string::npos) << t.screen();
  t.send_keys("F10");
  ASSERT_TRUE(t.wait_for_text("Directory saved - changes become effective when TEL is installed.")) << t.screen();
  EXPECT_EQ(row(t, 22).substr(0, 16), "Directory saved ");
  EXPECT_EQ(t.screen().find("Save phone directory"), std::string::npos);
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();

  std::string saved = read_file(f.dir + "/TEL.DAT");
  EXPECT_EQ(read_file(f.dir + "/TEL.BAK"), read_file(TEL_SAMPLE));
  EXPECT_EQ(saved.size(), read_file(TEL_SAMPLE).size() + 20);
  EXPECT_NE(saved.find("NEWMANRJ\x01" "5551111"), std::string::npos);
  EXPECT_FALSE(fs::exists(f.dir + "/TEL.$$$"));
  EXPECT_EQ(row(t, 1), "EXIT=0") << "nothing to say after a plain Esc: the cursor was left on row 1";
}

TEST(TeleditOnTerminal, QuitDialogReturnsThenQuitsWithoutSaving) {
  Folder f;
  TmuxSession t(script(f.dir));
  to_main_screen(t);
  t.send_text("quinn");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("Existing record")) << t.screen();
  t.send_keys("F8");
  ASSERT_TRUE(t.wait_for_text("Record deleted.  To save the information as a new record, press F10.")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("F10 Save phone directory")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("Changes were made to the phone directory but were not saved.")) << t.screen();
  EXPECT_EQ(row(t, 4), "    S  Save the changes and quit.");
  EXPECT_EQ(row(t, 5), "    Q  Quit without saving the changes.");
  EXPECT_EQ(row(t, 6), "    R  Return to TELedit.");
  EXPECT_EQ(t.pane("#{cursor_y},#{cursor_x}"), "1,40");
  escape_alone(t);  // ignored
  t.send_text("R");
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("Please press one of the following keys:")) << t.screen();
  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  EXPECT_EQ(read_file(f.dir + "/TEL.DAT"), read_file(TEL_SAMPLE));
}

TEST(TeleditOnTerminal, SaveFromTheQuitDialogEndsWithItsResult) {
  Folder f;
  TmuxSession t(script(f.dir));
  to_main_screen(t);
  t.send_text("quinn");
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for_text("Existing record")) << t.screen();
  t.send_keys("F8");
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("F10 Save phone directory")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("Please press one of the following keys:")) << t.screen();
  t.send_text("S");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  EXPECT_EQ(row(t, 1), "Directory saved - changes become effective when TEL is installed.");
  EXPECT_EQ(row(t, 2), "EXIT=0") << "the cursor was left on row 2";
  EXPECT_EQ(read_file(f.dir + "/TEL.BAK"), read_file(TEL_SAMPLE));
  EXPECT_EQ(read_file(f.dir + "/TEL.DAT").find("QUINN"), std::string::npos);
}

TEST(TeleditOnTerminal, ListingScrollsOneLineAtATime) {
  Folder f;
  TmuxSession t(script(f.dir));
  to_main_screen(t);
  t.send_keys("F3");
  ASSERT_TRUE(t.wait_for_text("Press Esc to quit.")) << t.screen();
  EXPECT_EQ(row(t, 1).substr(28), "Phone Directory Editor");
  EXPECT_EQ(row(t, 3).substr(0, 9), "ABBOTT, K");
  EXPECT_EQ(row(t, 22).substr(0, 8), "PATEL, N");
  EXPECT_EQ(row(t, 25), "PgDn Forward");
  EXPECT_EQ(t.pane("#{cursor_flag}"), "0") << "the cursor is hidden";
  t.send_keys("PgDn");
  ASSERT_TRUE(t.wait_for_text("QUINN")) << t.screen();
  EXPECT_EQ(row(t, 3).substr(0, 11), "ALVAREZ, MR");
  EXPECT_EQ(row(t, 25), "PgDn Forward                 PgUp  Backward");
  t.send_keys("PgUp");
  ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("ABBOTT") != std::string::npos; })) << t.screen();
  EXPECT_EQ(row(t, 25), "PgDn Forward");
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
}

TEST(TeleditOnTerminal, PrintsIntoTheFilePrinter) {
  Folder f;
  std::string lpt1 = f.dir + "/lpt1.txt";
  TmuxSession t(script(f.dir, "", "DESK_LPT1=" + shell_quote(lpt1)));
  to_main_screen(t);
  t.send_keys("F1");
  ASSERT_TRUE(t.wait_for([&](const std::string&) { return read_file(lpt1).find("WALSH") != std::string::npos; }))
      << t.screen();
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();

  std::string printed = read_file(lpt1);
  EXPECT_EQ(printed.substr(0, 19), "Phone Directory\r\n\r\n");
  std::string baker = "BAKER, J                 555-1234             12    Front desk";
  baker.resize(80, ' ');
  EXPECT_NE(printed.find("\r\n" + baker + "\r\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find('\x0C'), std::string::npos) << "28 entries fill no page";
  // An empty line after every fourth entry: 28 entries, 7 groups.
  std::size_t empty_lines = 0;
  for (std::size_t at = 19; (at = printed.find("\r\n\r\n", at)) != std::string::npos; at += 2) ++empty_lines;
  EXPECT_EQ(empty_lines, 7u);
}

// A printer that cannot print (a file in a folder that does not exist, a full device) shows the
// program's own prompt instead of spinning; Esc gives up, Space tries again, and once the folder
// is there the directory prints whole. What failed is said on the terminal after the program.
TEST(TeleditOnTerminal, APrinterThatCannotPrintShowsThePromptAndEscGivesUp) {
  Folder f;
  std::string folder = f.dir + "/later", lpt1 = folder + "/lpt1.txt";
  TmuxSession t(script(f.dir, "", "DESK_LPT1=" + shell_quote(lpt1)));
  to_main_screen(t);
  t.send_keys("F1");
  ASSERT_TRUE(t.wait_for_text("Please make the printer ready.")) << t.screen();
  EXPECT_NE(t.screen().find("Press the space bar to continue or Esc to quit."), std::string::npos) << t.screen();
  t.send_keys("Space");
  ASSERT_TRUE(t.wait_for_text("Please make the printer ready.")) << "still not there\n" << t.screen();
  fs::create_directory(folder);
  t.send_keys("Space");
  ASSERT_TRUE(t.wait_for([&](const std::string&) { return read_file(lpt1).find("WALSH") != std::string::npos; }))
      << t.screen();
  ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("Printing.") == std::string::npos; })) << t.screen();
  EXPECT_EQ(read_file(lpt1).substr(0, 19), "Phone Directory\r\n\r\n");

  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a key typed while it prints is dropped
  fs::remove_all(folder);
  t.send_keys("F1");
  ASSERT_TRUE(t.wait_for_text("Please make the printer ready.")) << t.screen();
  escape_alone(t);
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
}

TEST(TeleditOnTerminal, AFullPrinterPromptsAndTheLossIsReportedAfterTheProgram) {
  Folder f;
  TmuxSession t(script(f.dir, "", "DESK_LPT1=/dev/full"));
  to_main_screen(t);
  t.send_keys("F1");
  ASSERT_TRUE(t.wait_for_text("Please make the printer ready.", std::chrono::milliseconds(8000))) << t.screen();
  escape_alone(t);
  ASSERT_TRUE(t.wait_for_text("Enter last name:")) << t.screen();
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  std::string screen = t.screen();
  EXPECT_NE(screen.find("teledit: LPT1 (/dev/full): cannot write /dev/full: No space left on device"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("not printed"), std::string::npos) << "the printer refused the first character: it holds none" << screen;
}

// A command that takes the whole printout and never ends: after its time-out the program ends and
// says so, without a count of lost characters that would be 0.
TEST(TeleditOnTerminal, APrinterCommandThatNeverEndsIsReportedAfterTheProgram) {
  Folder f;
  std::string taken = f.dir + "/taken.txt";
  TmuxSession t(script(f.dir, "", "DESK_LPT1='|cat >taken.txt; exec sleep 60'"));
  to_main_screen(t);
  t.send_keys("F1");
  // The whole printout reached the command; an Esc typed before the printing ends would be dropped.
  ASSERT_TRUE(t.wait_for([&](const std::string&) { return read_file(taken).find("WALSH") != std::string::npos; }))
      << t.screen();
  ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("Printing.") == std::string::npos; })) << t.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0", std::chrono::milliseconds(20000))) << t.screen();
  std::string screen = t.screen(), joined;
  for (const std::string& r : t.rows()) joined += r;  // the terminal folds the line at its 80th column
  EXPECT_NE(
      joined.find(
          "teledit: LPT1 (|cat >taken.txt; exec sleep 60): every character was sent, but the " "printer had not finished the printout"),
      std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("0 characters were not printed"), std::string::npos) << screen;
}

TEST(TeleditOnTerminal, UsageScreenStaysOnTheTerminal) {
  Folder f;
  TmuxSession t(script(f.dir, "/x"));
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  EXPECT_EQ(row(t, 1), "****** Unknown option specified ******");
  EXPECT_EQ(row(t, 3), "       Format is:  TELedit [/M]");
  EXPECT_EQ(row(t, 4), "EXIT=0");
}

}  // namespace
