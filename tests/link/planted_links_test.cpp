// Files the platform opens by name in folders others may share (the debug log) or that hold its
// own state (the host's start lock) are never opened through a symbolic link: a link planted
// there would have the platform write to, or lock, a file the link names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "pc/host/settings.h"
#include "pc/link/runtime_folder.h"
#include "pc/log/debug_log.h"
#include "resident_host/host_start.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::TestFolder;

TEST(PlantedLinks, TheLogIsNotOpenedThroughALink) {
  TestFolder t("desk-log");
  t.put("victim", "untouched\n");
  ASSERT_EQ(symlink(t.at("victim").c_str(), t.at("desk.log").c_str()), 0);
  std::string error;
  EXPECT_FALSE(pc::debug_log::open(t.at("desk.log").string(), error));
  EXPECT_NE(error.find("it is a symbolic link; name the file itself"), std::string::npos) << error;
  EXPECT_FALSE(pc::debug_log::enabled());
  pc::debug_log::write("test", "a line");
  EXPECT_EQ(t.get("victim"), "untouched\n");

  // The file itself is opened and appended to.
  ASSERT_TRUE(pc::debug_log::open(t.at("victim").string(), error)) << error;
  pc::debug_log::write("test", "a line");
  EXPECT_NE(t.get("victim").find("test: a line\n"), std::string::npos);
  ASSERT_TRUE(pc::debug_log::open("", error));  // closed again
}

TEST(PlantedLinks, TheHostIsNotStartedUnderALinkedLock) {
  TestFolder t("desk-lock");
  std::string folder = t.root() + "/run", error;
  ASSERT_TRUE(pc::link::prepare_runtime_folder(folder, pc::link::FolderUse::create, error)) << error;
  t.put("victim", "untouched\n");
  ASSERT_EQ(symlink(t.at("victim").c_str(), pc::link::lock_path(folder).c_str()), 0);
  EXPECT_EQ(pc::link::connect_or_start(folder, {}, pc::host::PlatformSettings{}, error), nullptr);
  EXPECT_NE(error.find("cannot take the lock"), std::string::npos) << error;
  EXPECT_EQ(t.get("victim"), "untouched\n");
}

}  // namespace
