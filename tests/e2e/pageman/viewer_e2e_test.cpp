// pageman and pagemanw in a real terminal: a document built with pagedoc, the menu, a topic, the
// help, a printout into a file printer, and the way back to the shell; a document in another
// folder named by its Linux path.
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

constexpr const char* kSource = R"(@contents
      THE TEST MANUAL

@section Programs
@topic The viewer | 1
The viewer~
The viewer shows a document: its menu, the text of a topic,
and help. It prints a range of topics or the whole document.
@topic The builder | 2
The builder~
pagedoc writes the contents, lookup table and volumes.
Its source is plain text with a few directives.
@section Appendix
@topic Größe und Maße
Größe und Maße~
Box ═╗ and accents äöü travel through code page 437.
)";

struct Build {
  const char* program;
  const char* flags;    // for pagedoc
  int text_column;      // of the text display
  std::string margin;   // on paper
};

class ViewerE2e : public ::testing::TestWithParam<Build> {
 protected:
  std::string script() const {
    const Build& b = GetParam();
    return std::string("cat > manual.txt <<'END'\n") + kSource + "END\n" + shell_quote(PAGEDOC) + " " + b.flags +
           " manual.txt MANUAL >/dev/null || echo BUILD FAILED\n" + "DESK_LPT1=\"$PWD/paper.prn\" " +
           shell_quote(b.program) + " MANUAL\necho EXIT=$?\nexec sleep 600";
  }
  // Sends a key and waits until the screen shows `text`. Keys typed while the viewer still
  // works (a beep takes a quarter of a second) are dropped as typed ahead, so after a beep the
  // next key waits a little.
  static void key(TmuxSession& t, const char* name, const std::string& text, bool beeps = false) {
    t.send_keys(name);
    ASSERT_TRUE(t.wait_for_text(text)) << "after " << name << "\n" << t.screen();
    if (beeps) std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
};

TEST_P(ViewerE2e, MenuTopicHelpPrintAndBackToTheShell) {
  const Build& b = GetParam();
  TmuxSession t(script());
  ASSERT_TRUE(t.wait_for_text("F1-Help     F6-Print All      Esc-Menu")) << t.screen();
  std::vector<std::string> rows = t.rows();
  EXPECT_TRUE(rows[0].starts_with(std::string(27, ' ') + "THE TEST MANUAL")) << rows[0];
  EXPECT_TRUE(rows[4].starts_with(std::string(20, ' ') + ">  The viewer")) << rows[4];
  EXPECT_TRUE(rows[22].starts_with(std::string(20, ' ') + "Use ↓ or ↑ to select; press Enter ◄─┘.")) << rows[22];
  ASSERT_EQ(t.pane("#{alternate_on}"), "1");

  key(t, "Down", ">  The builder");
  key(t, "Down", ">  Größe und Maße");
  key(t, "Enter", "Box ═╗ and accents äöü", true);
  rows = t.rows();
  EXPECT_TRUE(rows[0].starts_with(std::string(b.text_column, ' ') + "Größe und Maße")) << rows[0];
  EXPECT_NE(rows[23].find("End of text reached"), std::string::npos) << t.screen();

  key(t, "F1", "Displaying Topics");
  key(t, "Enter", "Locating Topics");
  key(t, "Escape", "Box ═╗ and accents äöü", true);
  key(t, "Escape", "F6-Print All");

  key(t, "Up", ">  The builder");
  key(t, "F2", "Choose last topic to print; press F4.");
  key(t, "F4", "Press Enter to print or Esc to cancel.");
  key(t, "Enter", "F6-Print All");
  EXPECT_EQ(read_file(t.dir() + "/paper.prn"), b.margin + "The builder\r\n" + b.margin +
                                                   "pagedoc writes the contents, lookup table and volumes.\r\n" +
                                                   b.margin + "Its source is plain text with a few directives.\r\x0C");

  t.send_keys("Escape");
  ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  EXPECT_EQ(t.pane("#{alternate_on}"), "0");
  EXPECT_EQ(t.screen().find("F6-Print All"), std::string::npos) << "the viewer left a blank screen\n" << t.screen();
}

INSTANTIATE_TEST_SUITE_P(Builds, ViewerE2e,
                         ::testing::Values(Build{PAGEMAN, "", 10, std::string(10, ' ')},
                                           Build{PAGEMANW, "--wide", 1, ""}),
                         [](const auto& info) {
                           return std::filesystem::path(info.param.program).filename().string();  // pageman, pagemanw
                         });

// A document outside the current folder, named by its absolute or relative Linux path: the
// viewer opens it from its folder and shows its menu.
TEST(ViewerByLinuxPath, OpensADocumentOfAnotherFolder) {
  for (const std::string name : {"\"$top/my docs/NOTES\"", "'../my docs/NOTES'"}) {
    SCOPED_TRACE(name);
    TmuxSession t(std::string("mkdir -p 'my docs' work && cd 'my docs' && cat > manual.txt <<'END'\n") + kSource +
                  "END\n" + shell_quote(PAGEDOC) + " manual.txt NOTES >/dev/null || echo BUILD FAILED\n" +
                  "top=$(cd .. && pwd) && cd ../work && " + shell_quote(PAGEMAN) + " " + name +
                  "\necho EXIT=$?\nexec sleep 600");
    ASSERT_TRUE(t.wait_for_text("F1-Help     F6-Print All      Esc-Menu")) << t.screen();
    std::vector<std::string> rows = t.rows();
    EXPECT_TRUE(rows[0].starts_with(std::string(27, ' ') + "THE TEST MANUAL")) << rows[0];
    EXPECT_TRUE(rows[4].starts_with(std::string(20, ' ') + ">  The viewer")) << rows[4];
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  }
}

}  // namespace
