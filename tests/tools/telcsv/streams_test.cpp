// What is not a file is written straight and never renamed over: standard output as "-" or
// /dev/stdout, a pipe, a device; "-" reads standard input; the report stays out of the output;
// a reader that closes standard output early ends the export quietly.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/tools/telcsv/telcsv_rig.h"

namespace telcsv::test {
namespace {

class Streams : public TelcsvRig {
 protected:
  // The exit status of `command` run by the shell in the folder with its standard output a pipe
  // whose reading end is closed before it starts, and SIGPIPE at its default as a shell gives it.
  int with_closed_pipe(const std::string& command) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    close(ends[0]);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::string line = "cd '" + dir_.string() + "' || exit 99; TELCSV='" TELCSV_PROGRAM "'; " + command;
    char sh[] = "sh", dash_c[] = "-c";
    char* argv[] = {sh, dash_c, line.data(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", &files, &attributes, argv, environ), 0);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  mode_t kind(const std::string& path) const {
    struct stat st{};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & S_IFMT;
  }
};

TEST_F(Streams, StandardOutputAndInput) {
  int status = 1;
  std::string csv = shell("$TELCSV export - 2>REPORT", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(csv.rfind("last name,initials,number,extension,comments\r\n", 0), 0u) << csv;
  EXPECT_EQ(read("REPORT"), "28 entries written to -.\n");
  EXPECT_EQ(shell("$TELCSV export /dev/stdout 2>/dev/null | cat", &status), csv);
  EXPECT_EQ(kind("/dev/stdout"), static_cast<mode_t>(S_IFLNK)) << "the system's link stays";
  std::string cards = shell("$TELCSV --format vcard export - 2>/dev/null");
  shell("rm TEL.DAT && $TELCSV --format vcard import - < /dev/null", &status);
  EXPECT_EQ(status, 1) << "nothing read, nothing written";
  write("CARDS", cards);
  std::string said = shell("$TELCSV --format vcard import - < CARDS", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(shell("$TELCSV export - 2>/dev/null"), csv);
}

TEST_F(Streams, APipeAndADeviceAreWrittenNotReplaced) {
  ASSERT_EQ(mkfifo(at("PIPE").c_str(), 0600), 0);
  int status = 1;
  std::string got = shell("cat PIPE > GOT & $TELCSV export PIPE 2>REPORT; wait; cat GOT", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(kind(at("PIPE")), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(got.rfind("last name,", 0), 0u) << got;
  EXPECT_EQ(read("REPORT"), "28 entries written to PIPE.\n");
  shell("$TELCSV export /dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kind("/dev/null"), static_cast<mode_t>(S_IFCHR));
  // A link to the pipe is followed to it, and stays a link.
  std::filesystem::create_symlink("PIPE", at("LINK"));
  got = shell("cat PIPE > GOT & $TELCSV export LINK 2>/dev/null; wait; cat GOT", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kind(at("LINK")), static_cast<mode_t>(S_IFLNK));
  EXPECT_EQ(got.rfind("last name,", 0), 0u);
}

// A reader that has what it wanted and closes the pipe (head -1) ends the export as it ends any
// filter's: no message, status 0. A write that fails otherwise is still reported.
TEST_F(Streams, AReaderThatClosesThePipeEndsTheExportQuietly) {
  struct Case {
    const char* command;
    bool closed_pipe;  // standard output a pipe whose reader has gone
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"$TELCSV export -", true, 0, ""},
      {"$TELCSV --format vcard export -", true, 0, ""},
      {"$TELCSV export - >/dev/full", false, 1, "Cannot write -: check the drive and the file.\n"},
      {"$TELCSV export /dev/full", false, 1, "Cannot write /dev/full: check the drive and the file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    int status = -1;
    if (c.closed_pipe) status = with_closed_pipe(std::string(c.command) + " 2>ERR");
    else shell(std::string(c.command) + " 2>ERR", &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(read("ERR"), c.said);
  }
  // As a user types it; the reader may also go only after telcsv has written everything.
  EXPECT_EQ(shell("$TELCSV --format vcard export - 2>ERR | head -1; echo $?"), "BEGIN:VCARD\r\n0\n");
  EXPECT_EQ(read("ERR").find("Cannot"), std::string::npos) << read("ERR");
}

}  // namespace
}  // namespace telcsv::test
