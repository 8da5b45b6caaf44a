// Drive letters on host folders.
#include "pc/host/host_drives.h"

#include <gtest/gtest.h>

namespace pc::host {
namespace {

TEST(HostDrives, CurrentDirectoryOfTheDrive) {
  struct Case {
    const char* root;
    const char* cwd;
    const char* dos;
  } cases[] = {
      {"/", "/", ""},
      {"/", "/home/ann/Letters", "home\\ann\\Letters"},
      {"/srv/dos", "/srv/dos", ""},
      {"/srv/dos/", "/srv/dos/APPS/TEL", "APPS\\TEL"},
      {"/srv/dos", "/srv/dosx/APPS", ""},  // a longer name is not inside the drive
      {"/srv/dos", "/home/ann", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_directory(c.root, c.cwd), c.dos) << c.root << " " << c.cwd;
}

TEST(HostDrives, LettersFromTheSettings) {
  DriveTable drives;
  drives['A'].cwd = "OLD";
  std::array<std::string, 26> folders{};
  folders[0] = "/media/floppy";
  folders[3] = "/home/ann/d";
  map_drives(drives, folders, "/home/ann/work");
  EXPECT_EQ(drives.current, 2);
  EXPECT_EQ(drives['C'].root, "/");
  EXPECT_EQ(drives['C'].cwd, "home\\ann\\work");
  EXPECT_EQ(drives['A'].root, "/media/floppy");
  EXPECT_EQ(drives['A'].cwd, "");
  EXPECT_EQ(drives['D'].root, "/home/ann/d");
  EXPECT_EQ(drives['B'].root, "") << "unmapped: not ready";

  folders[2] = "/home/ann";
  map_drives(drives, folders, "/home/ann/work");
  EXPECT_EQ(drives['C'].root, "/home/ann");
  EXPECT_EQ(drives['C'].cwd, "work");
}

}  // namespace
}  // namespace pc::host
