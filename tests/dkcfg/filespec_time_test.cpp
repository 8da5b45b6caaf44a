// check_filespec and the alarm-time routines, with the described examples.
#include <gtest/gtest.h>

#include <cstring>

#include "dkcfg/filespec.h"
#include "dkcfg/time_text.h"
#include "dkcfg_fixture.h"
#include "pc/calls/dos_calls.h"
#include "tests/support/test_name.h"

namespace dkcfg::testing {
namespace {

struct FilespecCase {
  const char* what;
  const char* text;
  int valid;
  const char* dir;   // checked when valid
  const char* name;
  const char* normalised;
};

class CheckFilespec : public ::testing::TestWithParam<FilespecCase> {};

TEST_P(CheckFilespec, SplitsAndNormalises) {
  const FilespecCase& s = GetParam();
  Rig rig;
  rig.inside([&](Dkcfg& d) {
    pc::dos_set_drive(d.machine, 0);  // A: is the current drive
    char text[200];
    std::strcpy(text, s.text);
    std::string dir, name;
    EXPECT_EQ(check_filespec(d.machine, text, dir, name), s.valid) << s.text;
    if (s.valid) {
      EXPECT_EQ(dir, s.dir) << s.text;
      EXPECT_EQ(name, s.name) << s.text;
    }
    EXPECT_STREQ(text, s.normalised) << s.text;
  });
}

const std::string kLongPath = "C:\\" + std::string("ABCDEFGH\\") +
                              "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\X\\DK.EXE";

INSTANTIATE_TEST_SUITE_P(
    Examples, CheckFilespec,
    ::testing::Values(
        FilespecCase{"drive and path", "C:\\DK\\DK.EXE", 1, "C:\\DK", "C:DK.EXE", "C:\\DK\\DK.EXE"},
        FilespecCase{"name only", "DK.EXE", 1, "A:", "DK.EXE", "DK.EXE"},
        FilespecCase{"root", "\\DK.EXE", 1, "A:\\", "DK.EXE", "\\DK.EXE"},
        FilespecCase{"lower case drive", "c:dk.exe", 1, "C:", "C:dk.exe", "c:dk.exe"},
        FilespecCase{"device", " PRN:", 1, "A:", "PRN", "PRN"},
        FilespecCase{"trailing blanks", "DK.EXE   ", 1, "A:", "DK.EXE", "DK.EXE"},
        FilespecCase{"hash and slash", "A#B/C.X", 1, "A:", "A#B/C.X", "A#B/C.X"},
        FilespecCase{"directory with extension", "SUB.DIR\\X.Y", 1, "A:SUB.DIR", "X.Y", "SUB.DIR\\X.Y"},
        FilespecCase{"nine letters", "ABCDEFGHI", 0, "", "", "ABCDEFGHI"},
        FilespecCase{"four letter extension", "DK.EXEC", 0, "", "", "DK.EXEC"},
        FilespecCase{"two dots", "DK.E.X", 0, "", "", "DK.E.X"},
        FilespecCase{"nothing before the dot", ".PROFILE", 0, "", "", ".PROFILE"},
        FilespecCase{"nine letters with extension", "ABCDEFGHI.EXE", 0, "", "", "ABCDEFGHI.EXE"},
        FilespecCase{"drive only", "C:", 0, "", "", "C:"},
        FilespecCase{"empty", "", 0, "", "", ""},
        FilespecCase{"blank inside", "D K.EXE", 0, "", "", "D K.EXE"},
        FilespecCase{"plus", "D+K.EXE", 0, "", "", "D+K.EXE"},
        FilespecCase{"colon after a name", "DK:X", 0, "", "", "DK:X"},
        FilespecCase{"ten letter directory", "TOOLONGDIR\\DK.EXE", 0, "", "", "TOOLONGDIR\\DK.EXE"},
        FilespecCase{"at sign as the drive", "@:DK.EXE", 0, "", "", "@:DK.EXE"}),
    test_support::named_by(&FilespecCase::what));

TEST(CheckFilespec, ADirectoryPartOver66CharactersIsInvalid) {
  Rig rig;
  rig.inside([&](Dkcfg& d) {
    std::string dir, name;
    std::string fits = "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\DK.EXE";
    std::string over = kLongPath;
    EXPECT_EQ(check_filespec(d.machine, fits.data(), dir, name), 1);
    EXPECT_EQ(dir.size(), 65u);
    EXPECT_EQ(check_filespec(d.machine, over.data(), dir, name), 0);
  });
}

TEST(CheckFilespec, PathsNeedDos2) {
  pc::MachineConfig dos1;
  dos1.dos_major = 1;
  dos1.dos_minor = 0;
  Rig rig(dos1);
  rig.inside([&](Dkcfg& d) {
    std::string dir, name;
    char with_path[] = "\\DK\\DK.EXE", root[] = "\\DK.EXE", plain[] = "B:DK.EXE";
    EXPECT_EQ(check_filespec(d.machine, with_path, dir, name), 0);
    EXPECT_EQ(check_filespec(d.machine, root, dir, name), 0);
    EXPECT_EQ(check_filespec(d.machine, plain, dir, name), 1);
  });
}

struct TimeCheck {
  const char* what;
  const char* text;
  char format;
  int valid;
  const char* after;
};

class CheckTime : public ::testing::TestWithParam<TimeCheck> {};

TEST_P(CheckTime, AcceptsAndRightAligns) {
  char t[8];
  std::strcpy(t, GetParam().text);
  EXPECT_EQ(check_time(t, GetParam().format), GetParam().valid) << GetParam().text;
  EXPECT_STREQ(t, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CheckTime,
    ::testing::Values(
        TimeCheck{"blank", "  :  am", '1', 1, "  :  am"},
        TimeCheck{"morning", " 9:05am", '1', 1, " 9:05am"},
        TimeCheck{"13 in 12 hour", "13:00pm", '1', 0, "13:00pm"},
        TimeCheck{"13 in 24 hour", "13:00  ", '2', 1, "13:00  "},
        TimeCheck{"0 in 12 hour", " 0:00am", '1', 0, " 0:00am"},
        TimeCheck{"leading zero in 24 hour", "00:30  ", '2', 1, " 0:30  "},
        TimeCheck{"one minute digit", " 9:5 am", '1', 0, " 9:5 am"},
        TimeCheck{"no hour", "  :30am", '1', 0, "  :30am"},
        TimeCheck{"minute 60", " 9:60am", '1', 0, " 9:60am"},
        TimeCheck{"hour left aligned", "9 :05am", '1', 1, " 9:05am"},
        TimeCheck{"leading zero in 12 hour", "09:05pm", '1', 1, " 9:05pm"},
        TimeCheck{"no minutes", "12:  am", '1', 0, "12:  am"}),
    test_support::named_by(&TimeCheck::what));

TEST(AlarmTime, ParseAndFormat) {
  struct Case {
    const char* text;
    int minutes;
  };
  for (Case c : {Case{"12:00am", 0}, Case{"12:30pm", 750}, Case{" 1:00pm", 780}, Case{"  :  am", 1441},
                 Case{" 9:05AM", 545}, Case{"11:59PM", 1439}})
    EXPECT_EQ(parse_time(c.text), c.minutes) << c.text;
  for (Case c : {Case{"12:00am", 0}, Case{" 9:05am", 545}, Case{"12:00pm", 720}, Case{" 1:30pm", 810},
                 Case{"11:59pm", 1439}, Case{"10:10am", 610}}) {
    char t[8];
    format_time(t, c.minutes, '1');
    EXPECT_STREQ(t, c.text);
  }
  char t[8];
  format_time(t, 810, '2');
  EXPECT_STREQ(t, "13:30");
  format_time(t, 5, '2');
  EXPECT_STREQ(t, " 0:05");
}

}  // namespace
}  // namespace dkcfg::testing
