// What is not a file is written straight and never renamed over: standard output as "-" or
// /dev/stdout, a pipe, a device; "-" reads standard input; the report stays out of the output.
#include <sys/stat.h>

#include "tests/tools/telcsv/telcsv_rig.h"

namespace telcsv::test {
namespace {

class Streams : public TelcsvRig {
 protected:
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

TEST_F(Streams, HelpAndVersion) {
  int status = 1;
  EXPECT_EQ(shell("$TELCSV --help", &status).rfind("Usage: telcsv", 0), 0u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shell("$TELCSV --version", &status), std::string("telcsv ") + DESK_VERSION + "\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shell("$TELCSV frobnicate 2>&1 >/dev/null", &status).rfind("Usage: telcsv", 0), 0u);
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace telcsv::test
