// What a save keeps of the files the user had: permissions, owner and group, ACLs and extended
// attributes on TEL.DAT and on its backup, links saved through (also onto another file system),
// the umask's mode for a new file, and pipes never renamed over. A save that cannot keep them
// fails and leaves the old file. Files and links a crash left under the temporary names, read-only
// ones among them, never stop a save nor are written through.
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "teledit/directory_file.h"
#include "tests/teledit/teledit_fixture.h"

namespace teledit::test {
namespace {

namespace fs = std::filesystem;

const std::string kOld = record_bytes("OLD", "A ");
const std::string kNew = record_bytes("NEW", "B ");

class KeptFiles : public TeleditTest {
 protected:
  // The editor's replacement of TEL.DAT by kNew, as its save does it; true when it was saved.
  bool save() {
    std::string out;
    auto main = [](pc::Machine& m) {
      auto write = [&m](uint16_t h) {
        return write_bytes(m, h, reinterpret_cast<const uint8_t*>(kNew.data()), kNew.size());
      };
      return replace_file(m, {}, write) ? 0 : 1;
    };
    return run_tool(main, "", out) == 0;
  }
  unsigned mode(const std::string& name) const {
    struct stat st{};
    EXPECT_EQ(stat(path(name).c_str(), &st), 0) << name;
    return st.st_mode & 07777;
  }
  std::string xattr(const std::string& name, const char* key) const {
    char value[256];
    ssize_t n = getxattr(path(name).c_str(), key, value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
  }
  void expect_no_temporary_files(const fs::path& folder) const {
    for (const auto& e : fs::directory_iterator(folder)) {
      std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "TEL.DAT" || name == "TEL.BAK" || name == "real" || name == "phones.dat") << name;
    }
  }
};

// An access ACL giving user 4321 read and write: version 2, then tag, permissions, id per entry.
std::string acl_for_user_4321() {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 6, 4321}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
  std::string acl(4, '\0');
  acl[0] = 2;
  for (const Entry& e : entries) acl.append(reinterpret_cast<const char*>(&e), sizeof e);
  return acl;
}

TEST_F(KeptFiles, PermissionsAclsAndAttributesOfTheDirectoryReachItAndItsBackup) {
  for (bool backup_there : {false, true}) {
    SCOPED_TRACE(backup_there ? "TEL.BAK there, readable by all" : "no TEL.BAK yet");
    fs::remove(path("TEL.BAK"));
    write_file("TEL.DAT", kOld);
    if (backup_there) {
      write_file("TEL.BAK", "older");
      chmod(path("TEL.BAK").c_str(), 0644);
    }
    chmod(path("TEL.DAT").c_str(), 0600);
    ASSERT_EQ(setxattr(path("TEL.DAT").c_str(), "user.origin", "phones", 6, 0), 0) << std::strerror(errno);
    std::string acl = acl_for_user_4321();
    bool acls = setxattr(path("TEL.DAT").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    unsigned before = mode("TEL.DAT");

    ASSERT_TRUE(save());
    EXPECT_EQ(read_file("TEL.DAT"), kNew);
    EXPECT_EQ(read_file("TEL.BAK"), kOld);
    for (const char* name : {"TEL.DAT", "TEL.BAK"}) {
      EXPECT_EQ(mode(name), before) << name;
      EXPECT_EQ(xattr(name, "user.origin"), "phones") << name;
      if (acls) {
        EXPECT_EQ(xattr(name, "system.posix_acl_access"), acl) << name;
      }
    }
    expect_no_temporary_files(dir_);
  }
}

// A folder whose default ACL gives every new file an ACL of its own: a TEL.DAT made before
// without one keeps having none, and its own mode, after a save and in its backup.
TEST_F(KeptFiles, WhatTheFolderGivesANewFileByItselfIsNotKept) {
  write_file("TEL.DAT", kOld);
  chmod(path("TEL.DAT").c_str(), 0640);
  std::string acl = acl_for_user_4321();
  if (setxattr(dir_.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no ACLs on this file system: " << std::strerror(errno);
  write_file("probe", "");
  ASSERT_NE(xattr("probe", "system.posix_acl_access"), "(none)") << "a new file gets the folder's ACL";
  fs::remove(path("probe"));

  ASSERT_TRUE(save());
  EXPECT_EQ(read_file("TEL.DAT"), kNew);
  for (const char* name : {"TEL.DAT", "TEL.BAK"}) {
    EXPECT_EQ(mode(name), 0640u) << name;
    EXPECT_EQ(xattr(name, "system.posix_acl_access"), "(none)") << name;
  }
  expect_no_temporary_files(dir_);
}

TEST_F(KeptFiles, OwnerAndGroupAreKeptWhereTheUserMaySetThem) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away takes root";
  write_file("TEL.DAT", kOld);
  ASSERT_EQ(chown(path("TEL.DAT").c_str(), 1234, 5678), 0);
  ASSERT_TRUE(save());
  struct stat st{};
  ASSERT_EQ(stat(path("TEL.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
  ASSERT_EQ(stat(path("TEL.BAK").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
}

TEST_F(KeptFiles, AnOwnerTheUserCannotGiveKeepsTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a second user";
  // Another user's file that this user may write, in a folder this user may change.
  write_file("TEL.DAT", kOld);
  chmod(path("TEL.DAT").c_str(), 0666);
  chmod(dir_.c_str(), 0777);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(save() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the save must fail";
  EXPECT_EQ(read_file("TEL.DAT"), kOld);
  struct stat st{};
  ASSERT_EQ(stat(path("TEL.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  for (const char* name : {"TEL.$$$", "TEL.B$$"}) fs::remove(path(name));  // the child's, not ours to judge
}

TEST_F(KeptFiles, ANewDirectoryGetsTheUmasksMode) {
  mode_t old = umask(077);
  bool saved = save();
  umask(old);
  ASSERT_TRUE(saved);
  EXPECT_EQ(mode("TEL.DAT"), 0600u);
  EXPECT_FALSE(exists("TEL.BAK"));
}

// A temporary file left by a crash, in either letter case and with any mode (read-only too), is
// made again; the save goes on as if it had not been there. The new directory gets the umask's
// mode, or the previous one's, never the leftover's.
TEST_F(KeptFiles, ATemporaryFileLeftByACrashIsMadeAgain) {
  struct Case {
    const char* leftover;
    unsigned mode;
    bool previous;  // a TEL.DAT of mode 0640 to back up
  };
  for (const Case& c : {Case{"TEL.$$$", 0666, false}, Case{"tel.$$$", 0666, false}, Case{"TEL.$$$", 0444, false},
                        Case{"TEL.$$$", 0444, true}, Case{"TEL.B$$", 0444, true}, Case{"tel.b$$", 0444, true}}) {
    SCOPED_TRACE(std::string(c.leftover) + " " + std::to_string(c.mode));
    fs::remove(path("TEL.DAT"));
    fs::remove(path("TEL.BAK"));
    if (c.previous) {
      write_file("TEL.DAT", kOld);
      chmod(path("TEL.DAT").c_str(), 0640);
    }
    write_file(c.leftover, "half a directory");
    chmod(path(c.leftover).c_str(), c.mode);
    mode_t old = umask(077);
    bool saved = save();
    umask(old);
    ASSERT_TRUE(saved);
    EXPECT_EQ(read_file("TEL.DAT"), kNew);
    EXPECT_EQ(mode("TEL.DAT"), c.previous ? 0640u : 0600u);
    EXPECT_EQ(exists("TEL.BAK"), c.previous);
    if (c.previous) {
      EXPECT_EQ(read_file("TEL.BAK"), kOld);
      EXPECT_EQ(mode("TEL.BAK"), 0640u);
    }
    expect_no_temporary_files(dir_);
  }
}

// A link under a temporary name is no file of the save's: the name goes, and what it names is
// neither written nor changed, read-only or not; a link to nothing goes too.
TEST_F(KeptFiles, ALinkLeftUnderATemporaryNameIsNeverWrittenThrough) {
  const fs::path real = dir_ / "real" / "phones.dat";
  fs::create_directories(real.parent_path());
  for (const char* leftover : {"TEL.$$$", "TEL.B$$"}) {
    for (unsigned real_mode : {0644u, 0444u, 0u}) {  // 0: nothing there
      SCOPED_TRACE(std::string(leftover) + " " + std::to_string(real_mode));
      fs::remove(real);
      if (real_mode) {
        std::ofstream(real, std::ios::binary) << "someone else's";
        chmod(real.c_str(), real_mode);
      }
      write_file("TEL.DAT", kOld);
      fs::remove(path("TEL.BAK"));
      fs::create_symlink(real, path(leftover));
      ASSERT_TRUE(save());
      EXPECT_EQ(read_file("TEL.DAT"), kNew);
      EXPECT_EQ(read_file("TEL.BAK"), kOld);
      if (real_mode) {
        std::ifstream in(real, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's");
        EXPECT_EQ(mode("real/phones.dat"), real_mode);
      } else {
        EXPECT_FALSE(fs::exists(real)) << "nothing made where the link led";
      }
      expect_no_temporary_files(dir_);
    }
  }
}

TEST_F(KeptFiles, ALinkIsSavedThroughOnTheSameAndAnotherFileSystem) {
  const fs::path other = fs::path("/dev/shm") / ("kept_files_" + std::to_string(getpid()));
  struct Case {
    const char* what;
    fs::path folder;
  } cases[] = {{"same file system", dir_ / "real"}, {"other file system", other}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.folder == other && !fs::is_directory("/dev/shm")) continue;
    fs::create_directories(c.folder);
    const fs::path real = c.folder / "phones.dat";
    std::ofstream(real, std::ios::binary) << kOld;
    chmod(real.c_str(), 0640);
    fs::remove(path("TEL.DAT"));
    fs::remove(path("TEL.BAK"));
    fs::create_symlink(real, path("TEL.DAT"));

    ASSERT_TRUE(save());
    EXPECT_TRUE(fs::is_symlink(path("TEL.DAT")));
    EXPECT_EQ(fs::read_symlink(path("TEL.DAT")), real);
    std::ifstream in(real, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kNew);
    EXPECT_EQ(read_file("TEL.BAK"), kOld);
    EXPECT_EQ(mode("TEL.DAT"), 0640u);
    expect_no_temporary_files(dir_);
    expect_no_temporary_files(c.folder);
  }
  fs::remove_all(other);
}

TEST_F(KeptFiles, APipeUnderTheNameIsNeverRenamedOver) {
  ASSERT_EQ(mkfifo(path("TEL.DAT").c_str(), 0600), 0);
  EXPECT_FALSE(save());
  struct stat st{};
  ASSERT_EQ(lstat(path("TEL.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(exists("TEL.$$$"));
}

}  // namespace
}  // namespace teledit::test

