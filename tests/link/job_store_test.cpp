// The job store on disk: what a store finds that a host before left (waiting jobs wait, jobs
// that were incomplete or being printed are held with the reason, held ones keep theirs), the
// numbers going on from the highest, a folder of the store's own that one host at a time keeps,
// and a folder others may enter refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "resident_host/job_store.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::link;

struct Left {
  const char* what;
  bool complete;
  bool printing;
  bool held;
  JobState after;
  const char* reason;  // a part of it
};

TEST(JobStore, AHostsJobsAreTakenUpByTheNext) {
  const Left cases[] = {
      {"complete and waiting", true, false, false, JobState::waiting, ""},
      {"still coming from its program", false, false, false, JobState::held, "incomplete"},
      {"being printed", true, true, false, JobState::held, "ended while printing it"},
      {"held", true, false, true, JobState::held, "the command exit status 1"},
  };
  test_support::TestFolder temp{"desk-jobs"};
  const std::string folder = temp.root() + "/state/desk/jobs";
  std::vector<uint32_t> numbers;
  {
    JobStore before;
    std::string error;
    ASSERT_TRUE(before.open(folder, error)) << error;
    for (const Left& c : cases) {
      uint32_t n = before.begin(1, 1234, error);
      ASSERT_NE(n, 0u) << error;
      ASSERT_TRUE(before.append(n, c.what, error)) << error;
      if (c.complete) before.complete(n);
      if (c.printing) before.set_printing(n);
      if (c.held) before.hold(n, "the command exit status 1");
      numbers.push_back(n);
    }
  }
  struct stat st{};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "private";
  JobStore after;
  std::string error;
  ASSERT_TRUE(after.open(folder, error)) << error;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    Job* j = after.find(numbers[i]);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->state, cases[i].after);
    EXPECT_TRUE(j->complete) << "nothing more can come to it";
    EXPECT_EQ(j->printer, 1);
    EXPECT_EQ(j->size, std::string(cases[i].what).size());
    EXPECT_EQ(after.read(numbers[i], 0, 100), cases[i].what);
    EXPECT_NE(j->reason.find(cases[i].reason), std::string::npos) << j->reason;
  }
  EXPECT_EQ(after.next_for(1)->number, numbers[0]);
  EXPECT_EQ(after.next_for(0), nullptr);
  EXPECT_EQ(after.begin(0, 1, error), numbers.back() + 1) << "numbers go on";
  after.remove(numbers[0]);
  EXPECT_FALSE(fs::exists(folder + "/" + std::to_string(numbers[0]) + ".prn"));
  EXPECT_TRUE(after.retry(numbers[1]));
  EXPECT_EQ(after.find(numbers[1])->state, JobState::waiting);
  EXPECT_FALSE(after.retry(numbers[1])) << "only a held job is sent again";
}

// Files of a job that are not whole are left as they are, and no new job takes their number.
TEST(JobStore, AJobLeftBrokenKeepsItsNumberAndItsFiles) {
  test_support::TestFolder temp{"desk-jobs"};
  const std::string folder = temp.root() + "/jobs";
  std::string error;
  {
    JobStore before;
    ASSERT_TRUE(before.open(folder, error)) << error;
  }
  temp.put("jobs/7.prn", "someone's printout");
  temp.put("jobs/7.job", "not a job's lines");
  JobStore after;
  ASSERT_TRUE(after.open(folder, error)) << error;
  EXPECT_EQ(after.find(7), nullptr);
  EXPECT_EQ(after.begin(0, 1, error), 8u) << error;
  EXPECT_EQ(temp.get("jobs/7.prn"), "someone's printout");
}

TEST(JobStore, OneStoreAtATimeInAPrivateFolder) {
  test_support::TestFolder temp{"desk-jobs"};
  const std::string folder = temp.root() + "/jobs";
  JobStore first, second;
  std::string error;
  ASSERT_TRUE(first.open(folder, error)) << error;
  EXPECT_FALSE(second.open(folder, error));
  EXPECT_NE(error.find("another resident host keeps its jobs in"), std::string::npos) << error;
  const std::string open_folder = temp.root() + "/open";
  fs::create_directory(open_folder);
  fs::permissions(open_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  JobStore third;
  EXPECT_FALSE(third.open(open_folder, error));
  EXPECT_NE(error.find("is open to other users"), std::string::npos) << error;
}

}  // namespace
