// `cmake --install` as a user runs it: to a prefix whose folder names DOS cannot write (a blank,
// a leading point, more than eight letters) and through DESTDIR, with every program, tool, data
// file, document and man page where it belongs and no test or benchmark; then the installed
// dkcfg and pageman, started from another folder in a real terminal, find their help file, the
// manual and the printers' module beside themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using desk::e2e::shell_quote;
using desk::e2e::TmuxSession;

const char* const kPrograms[] = {"dkcfg", "teledit",  "pageman", "pagemanw", "spl",       "splc",
                                 "tel",   "telrestr", "telcsv",  "pagedoc",  "helpbuild", "deskprint"};

int install(const std::string& prefix, const std::string& destdir = "") {
  std::string command = (destdir.empty() ? "" : "DESTDIR=" + shell_quote(destdir) + " ") + shell_quote(DESK_CMAKE) +
                        " --install " + shell_quote(DESK_BUILD_TREE) + " --prefix " + shell_quote(prefix) +
                        " >/dev/null";
  return std::system(command.c_str());
}

void expect_installed(const fs::path& p) {
  for (const char* name : kPrograms) {
    EXPECT_TRUE(fs::is_regular_file(p / "bin" / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(p / "share/man/man1" / (std::string(name) + ".1.gz"))) << name;
  }
  EXPECT_TRUE(fs::is_regular_file(p / "share/man/man7/desk.7.gz"));
  for (const char* data : {"DESK.CON", "DESK.LUT", "DESK.QTA", "DKCFG.HLP", "samples/DK.EXE", "samples/TEL.DAT"})
    EXPECT_TRUE(fs::is_regular_file(p / "share/desk" / data)) << data;
  EXPECT_TRUE(fs::is_regular_file(p / "share/doc/desk/README.md"));
  EXPECT_TRUE(fs::is_regular_file(p / "share/doc/desk/platform.md"));
  EXPECT_TRUE(fs::is_regular_file(p / DESK_LIBDIR / "desk/desk-printers.so"));
  // Nothing but programs and tools in bin (no test, benchmark or probe): each has its man page.
  for (const auto& entry : fs::directory_iterator(p / "bin")) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(fs::is_regular_file(p / "share/man/man1" / (name + ".1.gz"))) << name << " is no program of the suite";
  }
}

class Installed : public ::testing::Test {
 protected:
  Installed() : session_("exec sleep 600"), root_(session_.dir()) {}
  TmuxSession session_;  // its folder holds the prefixes; the session itself only keeps it
  fs::path root_;
};

TEST_F(Installed, AnyPrefixAndDestdirGetEverythingInItsPlace) {
  fs::path prefix = root_ / "Desk Suite" / ".local";
  ASSERT_EQ(install(prefix.string()), 0);
  expect_installed(prefix);

  fs::path stage = root_ / "stage";
  ASSERT_EQ(install("/opt/desk-suite", stage.string()), 0);
  expect_installed(stage / "opt/desk-suite");
}

TEST_F(Installed, TheProgramsFindTheirDataFromAnyFolder) {
  fs::path prefix = root_ / "Desk Suite" / ".local";
  ASSERT_EQ(install(prefix.string()), 0);
  fs::path work = root_ / "elsewhere";
  fs::create_directories(work);
  fs::copy_file(prefix / "share/desk/samples/DK.EXE", work / "DK.EXE");

  std::string bin = (prefix / "bin").string();
  TmuxSession dkcfg("cd " + shell_quote(work.string()) + " && " + shell_quote(bin + "/dkcfg") +
                    " -q DK.EXE\necho EXIT=$?\nexec sleep 600");
  ASSERT_TRUE(dkcfg.wait_for_text("Datebook Keeper Profile Menu")) << dkcfg.screen();
  dkcfg.send_keys("F1");
  ASSERT_TRUE(dkcfg.wait_for_text("DATEBOOK KEEPER PROFILE MENU (1 of 2)")) << dkcfg.screen();
  dkcfg.send_keys("Escape");
  dkcfg.send_keys("Escape");
  ASSERT_TRUE(dkcfg.wait_for_text("EXIT=0")) << dkcfg.screen();

  TmuxSession pageman("cd " + shell_quote(work.string()) + " && " + shell_quote(bin + "/pageman") +
                      " DESK\necho EXIT=$?\nexec sleep 600");
  ASSERT_TRUE(pageman.wait_for_text("THE DESK SUITE MANUAL")) << pageman.screen();
  pageman.send_keys("Escape");
  ASSERT_TRUE(pageman.wait_for_text("EXIT=0")) << pageman.screen();
  EXPECT_FALSE(fs::exists(work / "DESK.CON")) << "the manual is read where it was installed";
}

// The printers that need the print service or the PDF renderer come from the module installed
// beside the programs; without it they are off line, and the debug log says why.
TEST_F(Installed, TheProgramsLoadThePrintersModuleBesideThemselves) {
  fs::path prefix = root_ / "Desk Suite" / ".local";
  ASSERT_EQ(install(prefix.string()), 0);
  fs::path work = root_ / "elsewhere";
  fs::create_directories(work / "out");
  std::string bin = (prefix / "bin").string();
  std::string run =
      "cd " + shell_quote(work.string()) +
      " && printf '@contents\\n THE TEST MANUAL\\n@section One\\n@topic Only | 1\\nOnly~\\nPrinted.\\n'" " >m.txt && " +
      shell_quote(bin + "/pagedoc") + " m.txt MANUAL >/dev/null && DESK_LOG=log" + " DESK_LPT1=pdf:out " +
      shell_quote(bin + "/pageman") + " MANUAL\necho EXIT=$?\nexec sleep 600";
  auto print = [&](const char* answer) {
    TmuxSession t(run);
    ASSERT_TRUE(t.wait_for_text("F6-Print All")) << t.screen();
    t.send_keys("F6");
    ASSERT_TRUE(t.wait_for_text("Press Enter to print or Esc to cancel.")) << t.screen();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for_text(answer)) << t.screen();
    // Esc (the prompt's, then the menu's) until the viewer has ended: keys typed while it prints are dropped.
    for (int i = 0; i < 15 && !t.wait_for_text("EXIT=0", std::chrono::seconds(1)); ++i) t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for_text("EXIT=0")) << t.screen();
  };

  print("F6-Print All");
  EXPECT_EQ(std::distance(fs::directory_iterator(work / "out"), fs::directory_iterator()), 1) << "one PDF";

  fs::path module = prefix / DESK_LIBDIR / "desk/desk-printers.so";
  fs::remove(module);
  print("Make sure printer is switched on.");
  EXPECT_EQ(std::distance(fs::directory_iterator(work / "out"), fs::directory_iterator()), 1) << "no new PDF";
  std::ifstream log(work / "log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("printer: the print service module cannot be loaded: " + module.lexically_normal().string() +
                      ": cannot open shared object file: No such file or directory"),
            std::string::npos)
      << text;
}

}  // namespace
