// The PC console on a real terminal (tmux): keys, colours and NO_COLOR, the final screen,
// redirected output, teletype-only programs, small terminals, idling without spinning, and a
// program without a controlling terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/support/tmux_session.h"

namespace {

using desk::e2e::cpu_ticks;
using desk::e2e::read_file;
using desk::e2e::shell_quote;
using desk::e2e::TmuxSession;

// Quoted for the shell once here, because the tests paste it into scripts and into larger command
// lines.
const std::string kProbe = shell_quote(DESK_CONSOLE_PROBE);

// Scan codes of the lower-case letters on a US keyboard.
int pc_scan(char c) {
  static const int kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                   0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // Takes only 'a' to 'z', since any other character would index outside the table. For 'o' the
  // index is 14 and the result 18h.
  return kLetters[c - 'a'];
}
// The probe's draw() writes this text last, on row 24, so the tests wait for it before they send
// keys or read the picture.
constexpr const char* kReady = "Press q to end";

// `before` stands directly in front of the command, so an environment setting passed there must
// end in a blank; `after` takes redirections. The echo puts the exit code on the screen, and the
// final sleep keeps the window open so that it can still be read once the probe has ended.
std::string probe_script(const std::string& before = "", const std::string& after = "") {
  return before + kProbe + after + "\necho EXIT=$?\nexec sleep 600";
}

TEST(Console, KeysArriveAsBiosCodes) {
  TmuxSession t(probe_script());
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  struct Key {
    const char* tmux_name;
    // As show_key() prints it: the high byte is the scan code, the low byte the character, or 00
    // for a key without one. Tab is 0F09, F1 is 3B00.
    const char* code;
  } keys[] = {
      {"F1", "3B00"},     {"F2", "3C00"},    {"F3", "3D00"},     {"F4", "3E00"},    {"F5", "3F00"},
      {"F6", "4000"},     {"F7", "4100"},    {"F8", "4200"},     {"F9", "4300"},    {"F10", "4400"},
      {"Up", "4800"},     {"Down", "5000"},  {"Left", "4B00"},   {"Right", "4D00"}, {"Home", "4700"},
      {"End", "4F00"},    {"PPage", "4900"}, {"NPage", "5100"},  {"IC", "5200"},    {"DC", "5300"},
      {"Tab", "0F09"},    {"BTab", "0F00"},  {"BSpace", "0E08"}, {"Enter", "1C0D"}, {"Escape", "011B"},
      {"C-Home", "7700"}, {"C-End", "7500"}, {"C-c", "2E03"},    {"M-X", "2D00"},   {"a", "1E61"},
  };
  std::string history;
  for (const Key& k : keys) {
    // Each key is confirmed on the screen before the next is sent. Sent together, the lone Escape
    // byte could run into the following key's sequence and be read as one key.
    t.send_keys(k.tmux_name);
    std::string shown = std::string("Last key: ") + k.code;
    EXPECT_TRUE(t.wait_for_text(shown)) << k.tmux_name << "\n" << t.screen();
    history += history.empty() ? k.code : std::string(" ") + k.code;
  }
  // A character with no key of its own on the US layout arrives with scan code 00 and its code
  // page 437 value, 84h for ä.
  t.send_text("ä");
  EXPECT_TRUE(t.wait_for_text("Last key: 0084")) << t.screen();
  std::string screen = t.screen();
  std::string rows_of_history;
  std::vector<std::string> rows = t.rows();
  // The probe gives each code five columns, 16 codes to a row, from row 18. The 31 keys so far
  // fill row 18 and put 15 codes on row 19; the rows below are empty.
  for (int r = 18; r < 24; ++r) {
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the line becomes
    // empty and is left out.
    std::string line = rows[r].substr(0, rows[r].find_last_not_of(' ') + 1);
    if (!line.empty()) rows_of_history += (rows_of_history.empty() ? "" : " ") + line;
  }
  // Only the beginning is compared, because the screen also holds the 0084 of the ä, which was not
  // added to `history`.
  EXPECT_EQ(rows_of_history.substr(0, history.size()), history);
  // Ins flipped the Insert state once, and the cursor sits where the probe put it.
  EXPECT_NE(screen.find("Shift 80"), std::string::npos) << screen;
  // tmux gives the column first: column 14 of row 17 is the cell just after the four digits at
  // columns 10 to 13. The last 1 means that the cursor is visible.
  EXPECT_EQ(t.pane("#{cursor_x},#{cursor_y},#{cursor_flag}"), "14,17,1");
}

TEST(Console, AttributesBecomeColours) {
  TmuxSession t(probe_script());
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  std::vector<std::string> rows = t.rows(true);
  ASSERT_GE(rows.size(), 25u);
  // White on blue; PC blue is the terminal's colour 4, PC red its colour 1.
  EXPECT_NE(rows[0].find("\x1b[97m\x1b[44mConsole probe"), std::string::npos) << rows[0];
  // Row 2 + b holds the 16 foreground colours on background b, each drawn as its own hex digit.
  // The PC counts blue as 1 and red as 4, the terminal the other way round, so digit 1 must come
  // out as 34 and digit 4 as 31. Digits from 8 up are the bright colours, 90 to 97.
  EXPECT_NE(rows[2].find("\x1b[34m" "1"), std::string::npos) << rows[2];
  EXPECT_NE(rows[2].find("\x1b[31m" "4"), std::string::npos) << rows[2];
  EXPECT_NE(rows[2].find("\x1b[91m" "C"), std::string::npos) << rows[2] << " (bright red)";
  EXPECT_NE(rows[6].find("\x1b[41m"), std::string::npos) << rows[6] << " (background red)";
  // Attribute 8Eh: the top bit is blinking (5), the low four bits are Eh, yellow (93).
  EXPECT_NE(rows[2].find("\x1b[5m\x1b[93mBLINK"), std::string::npos) << rows[2];
  EXPECT_NE(rows[24].find("\x1b[30m\x1b[47mPress q to end"), std::string::npos) << rows[24];
  // Every glyph of the code page.
  std::vector<std::string> text = t.rows();
  // The chart starts on row 12 with 64 codes to a row. Code 0 shows as a blank and codes 1 to 3 as
  // three-byte UTF-8 characters, so four cells take 1 + 3 * 3 = 10 bytes.
  EXPECT_EQ(text[12].substr(0, 10), " \u263A\u263B\u2665");
  // Row 14 covers codes 80h to BFh; the three shades and the vertical line are B0h to B3h.
  EXPECT_NE(text[14].find("\u2591\u2592\u2593\u2502"), std::string::npos) << text[14];
  EXPECT_NE(text[3].find("Grüße ÄÖÜ ═╗║╚ ░▒▓ αßπ"), std::string::npos) << text[3];
}

// Attributes only, and no colour anywhere: on the monochrome adapter, set or the default with
// NO_COLOR, and in a colour mode drawn with NO_COLOR.
TEST(Console, MonochromeLooksWithoutColours) {
  const struct {
    const char* env;
    bool mode_7;
  } cases[] = {{"DESK_VIDEO=7 ", true}, {"NO_COLOR=1 ", true}, {"NO_COLOR=1 DESK_VIDEO=3 ", false}};
  // Finds a colour anywhere in a sequence's parameters: 30-38, 40-48, 90-97 and 100-107. 39 and 49
  // are left out because they only return to the default colours, so "1;34" matches while "39" and
  // "7" do not.
  const std::regex colour("\x1b\\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7]|10[0-7])(;[0-9;]*)?m");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    TmuxSession t(probe_script(c.env));
    ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
    std::vector<std::string> rows = t.rows(true);
    ASSERT_GE(rows.size(), 25u);
    // Attribute 70h, black on light grey in colour, has to appear as reverse video here.
    EXPECT_NE(rows[24].find("\x1b[7mPress q to end"), std::string::npos) << rows[24];
    if (c.mode_7) EXPECT_NE(rows[2].find("\x1b[4m" "1"), std::string::npos) << rows[2] << " (attribute 01h underlines)";
    for (const std::string& row : rows) EXPECT_FALSE(std::regex_search(row, colour)) << row;
  }
}

TEST(Console, FinalScreenStaysAfterTheProgramEnds) {
  TmuxSession t(probe_script());
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  t.send_keys("F5");
  ASSERT_TRUE(t.wait_for_text("Last key: 3F00"));
  t.send_keys("q");
  ASSERT_TRUE(t.wait_for_text("EXIT=5")) << t.screen();
  std::string screen = t.screen();
  EXPECT_EQ(t.pane("#{alternate_on}"), "0");
  // show_key() runs before the probe tests for q, so the key that ends it is shown too: scan code
  // 10h, character 71h.
  EXPECT_NE(screen.find("Last key: 1071"), std::string::npos) << screen;
  EXPECT_NE(screen.find("3F00 1071"), std::string::npos) << screen;
  // The probe sets the cursor to column 13 before it prints through DOS. "Probe ended." takes
  // columns 0 to 11, which leaves one blank between the two texts.
  EXPECT_NE(screen.find("Probe ended. Probe output: Grüße ═╗"), std::string::npos) << screen;
  // Codes C0h to C5h, the start of the chart's last row, show that the picture was handed back and
  // not just its bottom line.
  EXPECT_NE(screen.find("└┴┬├─┼"), std::string::npos) << screen;
  EXPECT_LT(screen.find("Probe ended."), screen.find("EXIT=5")) << screen;
}

TEST(Console, RedirectedStandardOutputIsUtf8Text) {
  TmuxSession t(probe_script("", " > out.txt"));
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  t.send_keys("q");
  ASSERT_TRUE(t.wait_for_text("EXIT=5")) << t.screen();
  // The comparison is exact: none of the drawing may get into the file, the code page text must be
  // UTF-8, and the CR LF the probe prints must have become a single line feed.
  EXPECT_EQ(read_file(t.dir() + "/out.txt"), "Probe output: Grüße ═╗\n");
  EXPECT_EQ(t.screen().find("Probe output"), std::string::npos) << "the text went to the file, not the screen";
}

TEST(Console, TeletypeOnlyProgramWritesOrdinaryLines) {
  TmuxSession t("echo before\n" + kProbe + " TTY\necho EXIT=$?\nexec sleep 600");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  std::vector<std::string> rows = t.rows();
  ASSERT_GE(rows.size(), 5u);
  // The fixed row numbers also prove that nothing was cleared: the line from before the program is
  // still at the top, and the output follows it without a gap.
  EXPECT_EQ(rows[0], "before");
  EXPECT_EQ(rows[1], "Teletype line one");
  EXPECT_EQ(rows[2], "Zwei: Grüße ÄÖÜ ═╗");
  EXPECT_EQ(rows[3], "Line three");
  EXPECT_EQ(rows[4], "EXIT=0");
  EXPECT_EQ(t.pane("#{alternate_on}"), "0");
}

TEST(Console, SmallTerminalShowsANoticeUntilResized) {
  TmuxSession t(probe_script(), 60, 20);
  ASSERT_TRUE(t.wait_for_text("Terminal 60x20 is smaller than the 80x25 screen")) << t.screen();
  std::vector<std::string> rows = t.rows();
  ASSERT_EQ(rows.size(), 20u);
  // The top left part of the picture is still drawn; the notice takes the terminal's last row.
  EXPECT_EQ(rows[0].substr(0, 13), "Console probe");
  EXPECT_NE(rows[19].find("enlarge it"), std::string::npos) << rows[19];
  t.resize(80, 25);
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  EXPECT_EQ(t.screen().find("smaller than"), std::string::npos) << t.screen();
}

TEST(Console, EndedFromOutsideTheTerminalIsRestored) {
  // The script ends in an interactive shell instead of a sleep, so that something can be typed at
  // the end to see whether echo and line input work again.
  TmuxSession t(kProbe + "\necho EXIT=$?\nexec sh -i");
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  ASSERT_EQ(t.pane("#{alternate_on}"), "1");
  int pid = t.program_pid();
  // A pid of 0 must not reach kill, which would then signal the whole process group of its caller.
  ASSERT_GT(pid, 0);
  std::system(("kill -TERM " + std::to_string(pid)).c_str());
  // A shell reports death by a signal as 128 plus its number, and SIGTERM is 15.
  ASSERT_TRUE(t.wait_for_text("EXIT=143")) << t.screen();
  EXPECT_EQ(t.pane("#{alternate_on}"), "0");
  EXPECT_NE(t.screen().find("Press q to end"), std::string::npos) << "the final screen is handed back";
  t.send_text("echo typed");
  t.send_keys("Enter");
  EXPECT_TRUE(t.wait_for_text("echo typed\ntyped\n")) << "the terminal echoes again\n" << t.screen();
}

TEST(Console, StoppedAndContinuedItTakesTheTerminalBack) {
  TmuxSession t(probe_script());
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  t.send_keys("F1");
  ASSERT_TRUE(t.wait_for_text("Last key: 3B00"));
  std::string before = t.screen();
  std::string pid = std::to_string(t.program_pid());
  // While it is stopped the terminal is set back to line mode with echo, as a shell does.
  std::system(("kill -STOP " + pid + " && stty -F " + shell_quote(t.pane("#{pane_tty}")) + " sane && kill -CONT " + pid)
                  .c_str());
  t.send_keys("F2");
  ASSERT_TRUE(t.wait_for_text("Last key: 3C00")) << t.screen();
  t.send_text("a");
  ASSERT_TRUE(t.wait_for_text("Last key: 1E61")) << "a key without Enter: keys are read one by one again\n"
                                                 << t.screen();
  std::vector<std::string> rows = t.rows();
  std::vector<std::string> old_rows;
  std::stringstream s(before);
  for (std::string line; std::getline(s, line);) old_rows.push_back(line);
  ASSERT_EQ(rows.size(), old_rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The last key and the history change with F2 and a, so these two rows are compared with fixed
    // texts instead.
    if (r == 17 || r == 18) continue;  // the key rows, below
    EXPECT_EQ(rows[r], old_rows[r]) << "row " << r << " (nothing echoed, nothing moved)";
  }
  EXPECT_EQ(rows[17].substr(0, 48), "Last key: 1E61                          Shift 00");
  EXPECT_EQ(rows[18], "3B00 3C00 1E61");
}

TEST(Console, WaitingForAKeyDoesNotSpin) {
  TmuxSession t(probe_script());
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  int pid = t.program_pid();
  ASSERT_GT(pid, 0);
  // Taken after the picture is complete, so that the work of starting and drawing is not counted.
  long before = cpu_ticks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(4));
  long used = cpu_ticks(pid) - before;
  EXPECT_LE(used, 4) << "ticks of 10 ms in 4 s of waiting: at most 1%";
  t.send_keys("F1");
  EXPECT_TRUE(t.wait_for_text("Last key: 3B00")) << "still answering after the wait";
}

// A terminal that cannot draw a screen is refused before anything is drawn, as no terminal is.
TEST(Console, FullScreenProgramRefusesATerminalItCannotDrawOn) {
  const struct {
    const char* term;
    const char* reason;
  } cases[] = {
      {"dumb",
       "desk_console_probe: cannot draw on a terminal of type \"dumb\": it cannot move the cursor " "(set TERM to the terminal's type)\n"},
      {"no-such-terminal",
       "desk_console_probe: cannot draw on a terminal of type \"no-such-terminal\" " "(set TERM to the terminal's type)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    // TERM is changed for the probe alone; the window itself remains a working terminal, so the
    // exit code can still be read from it.
    TmuxSession t(std::string("TERM=") + c.term + " " + kProbe + " 2>err.txt\necho EXIT=$?\nexec sleep 600");
    // Waits for any exit code, so that a wrong one fails at the next check with the screen shown
    // instead of running into the time limit.
    ASSERT_TRUE(t.wait_for_text("EXIT=")) << t.screen();
    EXPECT_NE(t.screen().find("EXIT=1"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find(kReady), std::string::npos) << "nothing drawn";
    EXPECT_EQ(read_file(t.dir() + "/err.txt"), c.reason);
  }
}

TEST(Console, FullScreenProgramRefusesToRunWithoutATerminal) {
  // setsid leaves the program without a controlling terminal.
  TmuxSession t("setsid -w " + kProbe + " </dev/null >out.txt 2>err.txt\necho EXIT=$?\nexec sleep 600");
  // With -w setsid waits for the probe and passes on its exit code. All three standard streams are
  // redirected, so there is no terminal to fall back on.
  ASSERT_TRUE(t.wait_for_text("EXIT=")) << t.screen();
  EXPECT_NE(t.screen().find("EXIT=1"), std::string::npos) << t.screen();
  EXPECT_EQ(read_file(t.dir() + "/err.txt"), "desk_console_probe: needs a terminal to run in, and there is none\n");
  EXPECT_EQ(read_file(t.dir() + "/out.txt"), "");
}

// setsid leaves the program without a controlling terminal; its standard input and output are
// still the terminal, and it draws there, reads its keys, and gives the terminal back as it was.
TEST(Console, WithoutAControllingTerminalItUsesTheStandardStreams) {
  TmuxSession t("stty -a > before.txt\nsetsid -w " + kProbe + "\necho EXIT=$?\nstty -a > after.txt\nexec sleep 600");
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  EXPECT_EQ(t.pane("#{alternate_on}"), "1");
  t.send_keys("F1");
  ASSERT_TRUE(t.wait_for_text("Last key: 3B00")) << t.screen();
  t.send_keys("q");
  ASSERT_TRUE(t.wait_for_text("EXIT=5")) << t.screen();
  EXPECT_NE(t.screen().find("Probe ended. Probe output"), std::string::npos) << "the final screen is handed back";
  EXPECT_EQ(t.pane("#{alternate_on}"), "0");
  // EXIT=5 appears before the second stty runs, and the shell creates after.txt empty first, so
  // the file is awaited until it has contents.
  ASSERT_TRUE(t.wait_for([&](const std::string&) { return !read_file(t.dir() + "/after.txt").empty(); }));
  EXPECT_EQ(read_file(t.dir() + "/after.txt"), read_file(t.dir() + "/before.txt")) << "the modes are back";
}

// No controlling terminal sends no hang-up signal: a terminal that goes away still ends the
// program, as the signal would.
TEST(Console, WithoutAControllingTerminalAClosedTerminalEndsIt) {
  int pid = 0;
  {
    // A child of the window's shell leads no process group, so setsid runs the probe itself.
    TmuxSession t("sh -c 'echo $$ > probe.pid; exec setsid " + kProbe + "'\nexec sleep 600");
    ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
    // The inner sh wrote its own pid, which stays the same through each exec and so is the
    // probe's. It was written before the probe started, so the file is complete by now.
    pid = std::atoi(read_file(t.dir() + "/probe.pid").c_str());
    ASSERT_GT(pid, 0);
  }  // the window, and so the terminal, closes
  // No stat file means the process is gone; state Z means it has ended but its parent has not
  // collected it. The search is for the last ")" because the name in parentheses may contain one
  // itself.
  auto ended = [pid] {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    std::size_t after_name = stat.rfind(')');
    return stat.empty() || (after_name != std::string::npos && stat.compare(after_name, 3, ") Z") == 0);
  };
  // Waits up to 50 * 100 ms = 5 s and stops as soon as the probe has ended.
  for (int i = 0; i < 50 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(ended()) << "the probe still runs with its terminal gone";
  if (!ended()) kill(pid, SIGKILL);
}

TEST(Console, TypingAheadBeyondTheKeyBufferLosesNothing) {
  TmuxSession t(probe_script());
  ASSERT_TRUE(t.wait_for_text(kReady)) << t.screen();
  std::string typed = "abcdefghijklmnoprstuvwxyzabcdefghijklmno";  // 40 keys (no q); the BIOS holds 15
  t.send_text(typed);
  // The last letter typed is o: scan code 18h, character 6Fh.
  ASSERT_TRUE(t.wait_for_text("Last key: 186F")) << t.screen();
  std::vector<std::string> rows = t.rows();
  std::string history;
  // A full row reads as 16 * 5 - 1 = 79 characters once its trailing blank is trimmed, so the
  // added blank makes the rows join without a seam. The 40 codes take 80 + 80 + 40 = 200
  // characters on three rows.
  for (int r = 18; r < 21; ++r) history += rows[r] + " ";
  std::string expected;
  for (char c : typed) {
    char code[8];
    std::snprintf(code, sizeof code, "%02X%02X ", static_cast<unsigned>(pc_scan(c)), static_cast<unsigned>(c));
    expected += code;
  }
  EXPECT_EQ(history.substr(0, expected.size()), expected);
}

}  // namespace
