// The DESK_ settings and NO_COLOR, the runtime folder and LPT1's default file.
#include "pc/host/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pc::host {
namespace {

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(Settings, ReadsEveryVariable) {
  PlatformSettings s;
  std::string error;
  ASSERT_TRUE(read_settings(env_of({{"DESK_LPT1", "/dev/usb/lp0"},
                                    {"DESK_LPT3", "|lpr -P office"},
                                    {"DESK_DRIVE_A", "/media/floppy"},
                                    {"DESK_DRIVE_D", "docs"},
                                    {"DESK_DRIVE_Z", ""},
                                    {"DESK_VIDEO", "7"},
                                    {"DESK_PAPER", "letter"},
                                    {"HOME", "/home/u"}}),
                            "/home/u/work", s, error))
      << error;
  EXPECT_EQ(s.printers[0], "/dev/usb/lp0");
  EXPECT_EQ(s.printers[1], "");
  EXPECT_EQ(s.printers[2], "|lpr -P office");
  EXPECT_EQ(s.drives[0], "/media/floppy");
  EXPECT_EQ(s.drives[3], "/home/u/work/docs") << "relative folders are taken from the current directory";
  EXPECT_EQ(s.drives[2], "") << "C: is left to the default";
  EXPECT_EQ(s.drives[25], "");
  EXPECT_EQ(s.video_mode, 7);
  EXPECT_STREQ(s.paper->name, "letter");
  EXPECT_EQ(s.default_printer_file, "/home/u/.local/share/desk/LPT1.PRN");
}

TEST(Settings, VideoModes) {
  struct Case {
    const char* value;
    bool ok;
    int mode;
  } cases[] = {{"7", true, 7},   {"0", true, 0},     {"3", true, 3},  {"4", false, 0},
               {"33", false, 0}, {"mono", false, 0}, {"-1", false, 0}};
  for (const Case& c : cases) {
    PlatformSettings s;
    std::string error;
    bool ok = read_settings(env_of({{"DESK_VIDEO", c.value}}), "/", s, error);
    EXPECT_EQ(ok, c.ok) << c.value;
    if (ok) {
      EXPECT_EQ(s.video_mode, c.mode) << c.value;
    } else {
      EXPECT_NE(error.find("DESK_VIDEO"), std::string::npos) << error;
    }
  }
  PlatformSettings s;
  std::string error;
  ASSERT_TRUE(read_settings(env_of({}), "/", s, error));
  EXPECT_FALSE(s.video_mode.has_value()) << "unset: the terminal decides";
}

// no-color.org: any value but the empty one asks for no colours, "0" and "false" included.
TEST(Settings, NoColorSetAndNotEmptyAsksForNoColours) {
  const struct {
    std::map<std::string, std::string> vars;
    bool no_colour;
  } cases[] = {{{}, false}, {{{"NO_COLOR", ""}}, false}, {{{"NO_COLOR", "1"}}, true}, {{{"NO_COLOR", "0"}}, true}};
  for (const auto& c : cases) {
    PlatformSettings s;
    std::string error;
    ASSERT_TRUE(read_settings(env_of(c.vars), "/", s, error)) << error;
    EXPECT_EQ(s.no_colour, c.no_colour) << (c.vars.empty() ? "unset" : "\"" + c.vars.begin()->second + "\"");
  }
}

TEST(Settings, PaperOfTheVirtualPrinter) {
  PlatformSettings s;
  std::string error;
  ASSERT_TRUE(read_settings(env_of({{"DESK_PAPER", "A4"}}), "/", s, error));
  EXPECT_STREQ(s.paper->name, "a4");
  ASSERT_TRUE(read_settings(env_of({}), "/", s, error));
  EXPECT_FALSE(s.paper.has_value()) << "unset: the locale decides, once a printer renders";
  EXPECT_FALSE(read_settings(env_of({{"DESK_PAPER", "a3"}}), "/", s, error));
  EXPECT_EQ(error, "DESK_PAPER is \"a3\"; it must be a4 or letter");
}

TEST(Settings, FolderOfTheVirtualPrinter) {
  PlatformSettings s;
  std::string error;
  ASSERT_TRUE(
      read_settings(env_of({{"DESK_LPT1", "pdf:printouts"}, {"DESK_LPT2", "pdf:/var/p"}, {"DESK_LPT3", "cups-pdf:"}}),
                    "/home/u", s, error));
  EXPECT_EQ(s.printers[0], "pdf:/home/u/printouts");
  EXPECT_EQ(s.printers[1], "pdf:/var/p");
  EXPECT_EQ(s.printers[2], "cups-pdf:");
  EXPECT_FALSE(read_settings(env_of({{"DESK_LPT2", "pdf:"}}), "/", s, error));
  EXPECT_EQ(error, "DESK_LPT2 is \"pdf:\"; it must name the folder for the PDF files: pdf:FOLDER");
}

TEST(Settings, RuntimeFolder) {
  EXPECT_EQ(runtime_dir(env_of({{"DESK_RUNTIME_DIR", "/run/mine"}, {"XDG_RUNTIME_DIR", "/run/user/5"}}), 5),
            "/run/mine");
  EXPECT_EQ(runtime_dir(env_of({{"XDG_RUNTIME_DIR", "/run/user/5"}}), 5), "/run/user/5/desk");
  EXPECT_EQ(runtime_dir(env_of({{"XDG_RUNTIME_DIR", "relative"}}), 5), "/tmp/desk-5");
  EXPECT_EQ(runtime_dir(env_of({}), 1000), "/tmp/desk-1000");
}

TEST(Settings, DefaultPrinterFile) {
  EXPECT_EQ(default_printer_file(env_of({{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}})), "/data/desk/LPT1.PRN");
  EXPECT_EQ(default_printer_file(env_of({{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}})),
            "/home/u/.local/share/desk/LPT1.PRN");
}

}  // namespace
}  // namespace pc::host
