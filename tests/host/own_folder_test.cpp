// The program's own folder, and paths taken from it.
#include "pc/host/own_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace pc::host {
namespace {

TEST(OwnFolder, IsTheFolderOfTheRunningFileAndLeadingStepsUpRemoveItsNames) {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  std::string file(exe, static_cast<std::size_t>(n));
  std::string folder = file.substr(0, file.rfind('/') + 1);
  EXPECT_EQ(own_folder(), folder);

  std::string parent = folder.substr(0, folder.rfind('/', folder.size() - 2) + 1);
  std::string grandparent = parent.substr(0, parent.rfind('/', parent.size() - 2) + 1);
  EXPECT_EQ(beside_own_folder("data"), folder + "data");
  EXPECT_EQ(beside_own_folder("../lib/desk/desk-printers.so"), parent + "lib/desk/desk-printers.so");
  EXPECT_EQ(beside_own_folder("../../share"), grandparent + "share");
  std::string past_the_root;
  for (int i = 0; i < 40; ++i) past_the_root += "../";
  EXPECT_EQ(beside_own_folder(past_the_root + "x"), "/x") << "steps past the root stay at the root";
}

}  // namespace
}  // namespace pc::host
