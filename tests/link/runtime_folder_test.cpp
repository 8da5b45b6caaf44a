// The runtime folder is used only when it is this user's own folder, closed to everybody else.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "pc/link/runtime_folder.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using pc::link::FolderUse;
using pc::link::prepare_runtime_folder;
using test_support::TestFolder;

// Points prepare_runtime_folder at paths inside a temporary TestFolder and judges it by its bool
// result and its error text. A missing path is first checked, then created, then checked again, in
// that order, because the last check needs the folder the create call made. The refusals come from
// paths prepared beforehand with a wrong mode, type, form or owner.
TEST(RuntimeFolder, MissingFolderIsMadePrivate) {
  TestFolder t("desk-link");
  std::string run = t.root() + "/run", error;
  bool missing = false;
  EXPECT_FALSE(prepare_runtime_folder(run, FolderUse::check_only, error, &missing));
  EXPECT_TRUE(missing);
  EXPECT_FALSE(fs::exists(run)) << "a check makes nothing";
  ASSERT_TRUE(prepare_runtime_folder(run, FolderUse::create, error)) << error;
  struct stat st{};
  ASSERT_EQ(stat(run.c_str(), &st), 0);
  // The mask 07777 keeps the setuid, setgid and sticky bits, so one of those set beside 0700 fails
  // too.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(prepare_runtime_folder(run, FolderUse::check_only, error)) << error;
}

TEST(RuntimeFolder, FoldersOthersMayUseAreRefused) {
  TestFolder t("desk-link");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* says;
  } cases[] = {
      {"open",
       [](const std::string& p) {
         mkdir(p.c_str(), 0700);
         // The umask trims mkdir's mode but not chmod's, so chmod makes the folder 0755 under any
         // umask.
         chmod(p.c_str(), 0755);
       },
       "mode 0755"},
      {"group",
       [](const std::string& p) {
         mkdir(p.c_str(), 0700);
         chmod(p.c_str(), 0770);
       },
       "mode 0770"},
      {"link",
       [&](const std::string& p) {
         mkdir((p + ".real").c_str(), 0700);
         // The link's target is a private 0700 folder, so only the link itself can be the ground
         // for refusal.
         symlink((p + ".real").c_str(), p.c_str());
       },
       "is not a folder"},
      {"file", [](const std::string& p) { close(creat(p.c_str(), 0600)); }, "is not a folder"},
      {"relative", [](const std::string&) {}, "not an absolute path"},
  };
  for (const Case& c : cases) {
    std::string p = std::string(c.name) == "relative" ? std::string("run") : t.root() + "/" + c.name;
    c.make(p);
    std::string error;
    // Create must refuse as well, not repair the mode or replace what is there.
    for (FolderUse use : {FolderUse::check_only, FolderUse::create}) {
      EXPECT_FALSE(prepare_runtime_folder(p, use, error)) << c.name;
      EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
  }
}

TEST(RuntimeFolder, AnotherUsersFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  TestFolder t("desk-link");
  std::string p = t.root() + "/run", error;
  ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
  // The mode stays 0700, leaving the owner as the only thing wrong.
  ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(prepare_runtime_folder(p, FolderUse::create, error));
  EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
}

}  // namespace
