// `cmake --install` as a user runs it: to a prefix whose folder names DOS cannot write (a blank,
// a leading point, more than eight letters) and through DESTDIR, with every program, tool, data
// file, document and man page where it belongs and no test or benchmark; then the installed
// dkcfg and pageman, started from another folder in a real terminal, find their help file and
// the manual beside themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace
