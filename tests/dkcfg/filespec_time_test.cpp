// check_filespec and the alarm-time routines, with the described examples.
#include <gtest/gtest.h>

#include <cstring>

#include "dkcfg/filespec.h"
#include "dkcfg/time_text.h"
#include "dkcfg_fixture.h"
#include "pc/calls/dos_calls.h"

namespace dkcfg::testing {
namespace {

struct FilespecCase {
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
        FilespecCase{"C:\\DK\\DK.EXE", 1, "C:\\DK", "C:DK.EXE", "C:\\DK\\DK.EXE"},
        FilespecCase{"DK.EXE", 1, "A:", "DK.EXE", "DK.EXE"}, FilespecCase{"\\DK.EXE", 1, "A:\\", "DK.EXE", "\\DK.EXE"},
        FilespecCase{"c:dk.exe", 1, "C:", "C:dk.exe", "c:dk.exe"}, FilespecCase{" PRN:", 1, "A:", "PRN", "PRN"},
        FilespecCase{"DK.EXE   ", 1, "A:", "DK.EXE", "DK.EXE"}, FilespecCase{"A#B/C.X", 1, "A:", "A#B/C.X", "A#B/C.X"},
        FilespecCase{"SUB.DIR\\X.Y", 1, "A:SUB.DIR", "X.Y", "SUB.DIR\\X.Y"},
        FilespecCase{"ABCDEFGHI", 0, "", "", "ABCDEFGHI"}, FilespecCase{"DK.EXEC", 0, "", "", "DK.EXEC"},
        FilespecCase{"DK.E.X", 0, "", "", "DK.E.X"}, FilespecCase{".PROFILE", 0, "", "", ".PROFILE"},
        FilespecCase{"ABCDEFGHI.EXE", 0, "", "", "ABCDEFGHI.EXE"}, FilespecCase{"C:", 0, "", "", "C:"},
        FilespecCase{"", 0, "", "", ""}, FilespecCase{"D K.EXE", 0, "", "", "D K.EXE"},
        FilespecCase{"D+K.EXE", 0, "", "", "D+K.EXE"}, FilespecCase{"DK:X", 0, "", "", "DK:X"},
        FilespecCase{"TOOLONGDIR\\DK.EXE", 0, "", "", "TOOLONGDIR\\DK.EXE"},
        FilespecCase{"@:DK.EXE", 0, "", "", "@:DK.EXE"}));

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
    ::testing::Values(TimeCheck{"  :  am", '1', 1, "  :  am"}, TimeCheck{" 9:05am", '1', 1, " 9:05am"},
                      TimeCheck{"13:00pm", '1', 0, "13:00pm"}, TimeCheck{"13:00  ", '2', 1, "13:00  "},
                      TimeCheck{" 0:00am", '1', 0, " 0:00am"}, TimeCheck{"00:30  ", '2', 1, " 0:30  "},
                      TimeCheck{" 9:5 am", '1', 0, " 9:5 am"}, TimeCheck{"  :30am", '1', 0, "  :30am"},
                      TimeCheck{" 9:60am", '1', 0, " 9:60am"}, TimeCheck{"9 :05am", '1', 1, " 9:05am"},
                      TimeCheck{"09:05pm", '1', 1, " 9:05pm"}, TimeCheck{"12:  am", '1', 0, "12:  am"}));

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
