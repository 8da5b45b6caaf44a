// Command-line words read as Linux paths: which words are taken, the DOS path or document name
// each becomes, and the drive letters their folders get.
#include "pc/host/path_words.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace pc::host {
namespace {

namespace fs = std::filesystem;

// A folder with a program file, one in a folder DOS cannot name, and a document; the test runs
// in its subfolder `work`, for the relative paths.
class PathWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.put("DK.EXE", "program");
    folder_.put("my files/DK.EXE", "program");
    folder_.put("docs/NOTES.CON", "contents");
    folder_.put("docs/LONGNAME9.CON", "contents");
    folder_.put("work/DK.EXE", "program");
    char buf[PATH_MAX];
    ASSERT_NE(realpath(folder_.root().c_str(), buf), nullptr);
    root_ = buf;
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    ASSERT_EQ(chdir((root_ + "/work").c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_cwd_.c_str()), 0); }

  test_support::TestFolder folder_{"desk-path-words"};
  std::string root_, old_cwd_;
};

struct Case {
  std::string word, becomes;
};

void expect_words(const CommandWords& got, const std::vector<Case>& cases) {
  ASSERT_EQ(got.words.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got.words[i], cases[i].becomes) << cases[i].word;
}

std::vector<std::string> words_of(const std::vector<Case>& cases) {
  std::vector<std::string> words;
  for (const Case& c : cases) words.push_back(c.word);
  return words;
}

TEST_F(PathWordsTest, FilesAndFoldersBecomePathsOnDrivesOfTheirFolders) {
  ASSERT_FALSE(fs::exists("/q"));
  ASSERT_TRUE(fs::is_directory("/tmp"));
  std::array<std::string, 26> settings{};
  settings[4] = "/srv/e";  // DESK_DRIVE_E: not free
  const std::vector<Case> cases = {
      {root_ + "/DK.EXE", "D:\\DK.EXE"},     // absolute
      {"../my files/DK.EXE", "F:\\DK.EXE"},  // relative, in a folder with a blank
      {"./../DK.EXE", "D:\\DK.EXE"},         // the same folder, the same drive
      {root_ + "/docs", "D:\\docs"},         // a folder: the folder it lies in
      {root_ + "/docs/", "D:\\docs"},
      {"../", "G:\\" + fs::path(root_).filename().string()},
      {"..", ".."},                          // no '/'
      {"/tmp", "H:\\tmp"},                   // a Linux path before the switch /t
      {"/", "H:\\"},
      {root_ + "/NOPE.EXE", root_ + "/NOPE.EXE"},  // not there: as typed
      {"/q", "/q"},
      {"-q", "-q"},
      {"C:\\X", "C:\\X"},
      {"DK.EXE", "DK.EXE"},                  // no '/': DOS finds it itself
      {"?", "?"},
  };
  CommandWords got = read_command_words(words_of(cases), PathWords::files, settings);
  expect_words(got, cases);
  EXPECT_EQ(got.drives[3], root_);
  EXPECT_EQ(got.drives[4], "/srv/e") << "a letter of the settings stays theirs";
  EXPECT_EQ(got.drives[5], root_ + "/my files");
  EXPECT_EQ(got.drives[6], fs::path(root_).parent_path().string());
  EXPECT_EQ(got.drives[7], "/");
  EXPECT_EQ(got.drives[8], "");
  EXPECT_EQ(got.drives[2], "") << "C: keeps its setting";
  EXPECT_EQ(got.current_drive, 2);
}

TEST_F(PathWordsTest, EveryLetterTakenLeavesTheWordAsTyped) {
  std::array<std::string, 26> settings{};
  for (int d = kFirstWordDrive; d < 26; ++d) settings[d] = "/srv/" + std::to_string(d);
  CommandWords got = read_command_words({root_ + "/DK.EXE"}, PathWords::files, settings);
  EXPECT_EQ(got.words[0], root_ + "/DK.EXE");
  EXPECT_EQ(got.drives, settings);
}

TEST_F(PathWordsTest, DocumentsBecomeTheirNamesOnTheirFoldersDriveMadeCurrent) {
  const std::vector<Case> cases = {
      {root_ + "/docs/NOTES", "NOTES"},
      {"../docs/notes.con", "notes.con"},      // NAME.CON names the document too, in any case
      {"../docs/LONGNAME9", "LONGNAME9"},      // the viewer says the name is too long
      {root_ + "/docs/NONE", root_ + "/docs/NONE"},  // no NONE.CON
      {root_ + "/docs/", root_ + "/docs/"},    // a folder is no document
      {root_ + "/none/NOTES", root_ + "/none/NOTES"},
      {root_ + "/DK.EXE", root_ + "/DK.EXE"},  // a file, but no document
      {"NOTES", "NOTES"},
  };
  CommandWords got = read_command_words(words_of(cases), PathWords::documents, {});
  expect_words(got, cases);
  EXPECT_EQ(got.drives[3], root_ + "/docs");
  EXPECT_EQ(got.drives[4], "");
  EXPECT_EQ(got.current_drive, 3);

  got = read_command_words({root_ + "/docs/NONE"}, PathWords::documents, {});
  EXPECT_EQ(got.current_drive, 2) << "no document: C: stays current";
}

TEST_F(PathWordsTest, ProgramsThatReadLinuxNamesThemselvesGetEveryWordAsTyped) {
  CommandWords got = read_command_words({root_ + "/DK.EXE", "-"}, PathWords::none, {});
  EXPECT_EQ(got.words, (std::vector<std::string>{root_ + "/DK.EXE", "-"}));
  EXPECT_EQ(got.drives[3], "");
}

}  // namespace
}  // namespace pc::host
