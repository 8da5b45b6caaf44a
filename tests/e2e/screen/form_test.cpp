// The form editor on a real terminal: a form drawn in its colours, every editing key arriving as
// its code and doing its work, refusals on the message line, the final screen left in the
// terminal, and no spinning while the editor waits for a key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/support/tmux_session.h"

namespace {

using desk::e2e::cpu_ticks;
using desk::e2e::shell_quote;
using desk::e2e::TmuxSession;

const std::string kScript = shell_quote(DESK_FORM_PROBE) + "\necho EXIT=$?\nexec sleep 600";
constexpr int kResultRow = 19;  // row 20 of the form, counted from 0 here

std::string result_row(TmuxSession& t) { return t.rows()[kResultRow]; }

// Columns `from`..`from + n - 1` (from 0) of a row; the terminal trims trailing blanks.
std::string cells(TmuxSession& t, int row, std::size_t from, std::size_t n) {
  std::string text = t.rows()[row];
  text.resize(std::max(text.size(), from + n), ' ');
  return text.substr(from, n);
}

// Sends keys, then F10, and waits for the probe to show what edit_form left in the fields.
void finish_and_expect(TmuxSession& t, const std::string& shown) {
  t.send_keys("F10");
  EXPECT_TRUE(t.wait_for([&](const std::string&) { return result_row(t).find(shown) != std::string::npos; }))
      << "expected " << shown << "\n"
      << t.screen();
}

TEST(FormOnTerminal, DrawnInItsColours) {
  TmuxSession t(kScript);
  ASSERT_TRUE(t.wait_for_text("Form probe")) << t.screen();
  std::vector<std::string> rows = t.rows(true);
  EXPECT_NE(rows[0].find("\x1b[44m"), std::string::npos) << "the header clears the screen in blue: " << rows[0];
  EXPECT_NE(rows[1].find("\x1b[93mForm probe ═ F10 or Esc"), std::string::npos) << rows[1];
  EXPECT_NE(rows[3].find("\x1b[30m\x1b[47mSMITH"), std::string::npos) << rows[3];
  EXPECT_NE(rows[3].find("\x1b[44m", rows[3].find("SMITH")), std::string::npos)
      << "blue again after the field: " << rows[3];
  EXPECT_NE(rows[5].find("Phone:"), std::string::npos) << rows[5];
  EXPECT_EQ(t.pane("#{cursor_y},#{cursor_x}"), "3,10") << "the editor starts on the first field cell";
}

TEST(FormOnTerminal, EveryEditingKeyDoesItsWork) {
  TmuxSession t(kScript);
  ASSERT_TRUE(t.wait_for_text("Form probe")) << t.screen();
  // Overtyping the first cell replaces the entry; typing goes on cell by cell.
  t.send_text("jones");
  finish_and_expect(t, "Key 324 [JONES               ][555-1234    ]");

  // Home, End, Backspace; Tab to the next field, a refused character, Shift-Tab twice back.
  t.send_keys("Home");
  t.send_keys("End");
  t.send_keys("BSpace");
  t.send_keys("Tab");
  t.send_text("9");
  t.send_text("x");
  ASSERT_TRUE(t.wait_for_text("Digits only.")) << t.screen();
  EXPECT_NE(t.rows(true)[24].find("\x1b[97m\x1b[41mDigits only."), std::string::npos) << t.rows(true)[24];
  t.send_keys("BTab");
  t.send_keys("BTab");
  // Del at the name's first cell, then Ins and an insertion, Ins again.
  t.send_keys("DC");
  t.send_keys("IC");
  ASSERT_TRUE(t.wait_for([&](const std::string&) { return cells(t, 24, 65, 6) == "INSERT"; })) << t.screen();
  t.send_text("b");
  t.send_keys("IC");
  ASSERT_TRUE(t.wait_for([&](const std::string&) { return cells(t, 24, 65, 6) == "      "; })) << t.screen();
  // Down into the number, Ctrl-End clears from the cursor; Enter goes to the next row's field.
  t.send_keys("Down");
  t.send_text("7");
  t.send_keys("C-End");
  t.send_keys("Enter");
  t.send_text("hello there");
  t.send_keys("Up");
  finish_and_expect(t, "Key 324 [BONE                ][97          ][hello there                   ]");

  // Ctrl-Home blanks every field; Esc ends editing and the program.
  t.send_keys("C-Home");
  finish_and_expect(t, "Key 324 [                    ][            ][                              ]");
  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  // The final screen stays readable in the terminal after the program has ended.
  std::string screen = t.screen();
  EXPECT_NE(screen.find("Form probe ═ F10 or Esc"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Key  27 ["), std::string::npos) << screen;
  EXPECT_NE(screen.find("Probe ended."), std::string::npos) << screen;
}

TEST(FormOnTerminal, ARefusedLetterKeepsTheFieldAndTheMessageGoesAtTheNextKey) {
  TmuxSession t(kScript);
  ASSERT_TRUE(t.wait_for_text("Form probe")) << t.screen();
  t.send_text("5");
  ASSERT_TRUE(t.wait_for_text("Letters only.")) << t.screen();
  t.send_keys("Right");
  ASSERT_TRUE(t.wait_for([&](const std::string& s) { return s.find("Letters only.") == std::string::npos; }))
      << t.screen();
  finish_and_expect(t, "Key 324 [SMITH               ]");
}

TEST(FormOnTerminal, WaitingInTheEditorDoesNotSpin) {
  TmuxSession t(kScript);
  ASSERT_TRUE(t.wait_for_text("Form probe")) << t.screen();
  int pid = t.program_pid();
  ASSERT_GT(pid, 0);
  long before = cpu_ticks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(4));
  long used = cpu_ticks(pid) - before;
  EXPECT_LE(used, 4) << "ticks of 10 ms in 4 s of waiting: at most 1%";
  t.send_text("a");
  finish_and_expect(t, "Key 324 [A                   ]");
}

}  // namespace
