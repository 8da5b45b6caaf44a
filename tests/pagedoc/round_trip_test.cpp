// Documents the builder writes, viewed and printed on the headless PC: every topic opens on its
// own heading, over several volumes, and a printed topic is its source text; the menu shows the
// short dot leaders as it showed the long ones of earlier builds; 384 topics fit.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/pagedoc/document_build.h"
#include "tools/pagedoc/page_source.h"
#include "viewer_fixture.h"

namespace pageman::test {
namespace {

struct SourceTopic {
  std::string heading;
  std::vector<std::string> lines;
};

class RoundTripTest : public ViewerTest {
 protected:
  // Topics of differing lengths under three sections; one has a marked word in its text.
  RoundTripTest() {
    std::string source = "@contents\n    A DOCUMENT FOR THE VIEWER\n\n";
    for (int i = 0; i < 30; ++i) {
      if (i % 10 == 0) source += "@section Part " + std::to_string(i / 10 + 1) + "\n";
      SourceTopic t{"Topic " + std::to_string(i + 1), {}};
      int lines = 3 + (i * 7) % 40;
      for (int l = 1; l <= lines; ++l)
        t.lines.push_back("Line " + std::to_string(l) + " of " + t.heading + ", some words.");
      if (i == 4) t.lines[1] = "A highlighted~ word inside the text.";
      source += "@topic " + t.heading + " | " + std::to_string(i + 1) + "\n" + t.heading + "~\n";
      for (const std::string& l : t.lines) source += l + "\n";
      topics_.push_back(std::move(t));
    }
    std::vector<pagedoc::Problem> problems;
    pagedoc::Source read = pagedoc::read_source(source, problems);
    pagedoc::BuildOptions options;
    options.volume_size = 4096;
    pagedoc::BuildResult built = pagedoc::build_document(read, options);
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(built.problems.empty()) << built.problems.front().line << ": " << built.problems.front().reason;
    files_ = built.files;
    write_file("DOC.CON", files_.contents);
    write_file("DOC.LUT", files_.lookup);
    for (std::size_t v = 0; v < files_.volumes.size(); ++v)
      write_file(std::string("DOC.QT") + static_cast<char>('A' + v), files_.volumes[v]);
  }
  char volume_of(std::size_t topic) const { return files_.lookup[topic * 8 + 4]; }

  std::vector<SourceTopic> topics_;
  pagedoc::DocumentFiles files_;
};

TEST_F(RoundTripTest, EveryTopicOpensOnItsOwnHeading) {
  ASSERT_GE(files_.volumes.size(), 3u);
  make_pc();
  char mounted = 'A';
  for (std::size_t i = 0; i < topics_.size(); ++i) {
    pc().key(key::kEnter);
    if (volume_of(i) != mounted) {
      mounted = volume_of(i);
      then([&, i] { EXPECT_EQ(at(10, 31, 17), std::string("Insert Diskette ") + volume_of(i)) << i; });
      pc().key(key::kEnter);
    }
    then([&, i] {
      EXPECT_EQ(at(0, kTextColumn, static_cast<int>(topics_[i].heading.size()) + 1), topics_[i].heading + " ") << i;
      EXPECT_EQ(at(1, kTextColumn, 7), "Line 1 ") << i;
    });
    pc().keys({key::kEsc, key::kDown});
  }
  pc().key(key::kEsc);
  EXPECT_EQ(run(), 0);
}

TEST_F(RoundTripTest, APrintedTopicIsItsSourceText) {
  const std::string margin = kWide ? "" : std::string(10, ' ');
  const SourceTopic& t = topics_[4];
  std::string expected = margin + t.heading + "\r\n";
  for (const std::string& l : t.lines) {
    std::string shown = l;
    std::erase(shown, '~');
    expected += margin + shown + "\r\n";
  }
  expected.back() = '\x0C';  // the range ends with the CR of its last line
  make_pc();
  for (int i = 0; i < 4; ++i) pc().key(key::kDown);
  pc().keys({key::f(2), key::f(4), key::kEnter});
  if (volume_of(4) != 'A') pc().key(key::kEnter);
  pc().key(key::kEsc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(pc().printer(0).output, expected);
}

// The contents as earlier builds wrote them: every dot leader padded out to column 70.
std::string with_long_leaders(const std::string& contents) {
  std::istringstream in(contents);
  std::string out, line;
  while (std::getline(in, line)) {
    std::size_t leader = line.find(" ..");
    if (leader != std::string::npos) {
      std::string page = line.substr(leader + 3, line.size() - leader - 4);  // " 12", without the CR
      std::string entry = line.substr(0, leader) + " ";
      std::size_t used = entry.size() + page.size();
      line = entry + std::string(used + 3 < 70 ? 70 - used : 3, '.') + page + "\r";
    }
    out += line + (in.eof() ? "" : "\n");
  }
  return out;
}

TEST_F(RoundTripTest, TheMenuShowsShortDotLeadersAsItShowedLongOnes) {
  std::string long_leaders = with_long_leaders(files_.contents);
  ASSERT_GT(long_leaders.size(), files_.contents.size() + 30 * 40);
  std::vector<std::string> screens[2];
  for (int build = 0; build < 2; ++build) {
    write_file("DOC.CON", build == 0 ? files_.contents : long_leaders);
    make_pc();
    auto keep = [&, build] {
      std::string screen = pc().screen_text();
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) screen += static_cast<char>(pc().attr_at(r, c));
      screens[build].push_back(screen);
    };
    then(keep);
    for (std::size_t i = 0; i < topics_.size(); ++i) {
      pc().key(key::kDown);
      then(keep);
    }
    for (int i = 0; i < 3; ++i) {
      pc().key(key::kPgUp);
      then(keep);
    }
    pc().keys({key::kEnter, key::kEsc});
    then(keep);
    pc().key(key::kEsc);
    EXPECT_EQ(run(), 0);
  }
  ASSERT_EQ(screens[0].size(), screens[1].size());
  for (std::size_t i = 0; i < screens[0].size(); ++i) EXPECT_EQ(screens[0][i], screens[1][i]) << "screen " << i;
}

TEST_F(ViewerTest, ThreeHundredAndEightyFourTopicsAreBuiltAndEachOpens) {
  std::string source;
  for (int i = 1; i <= 384; ++i)
    source += "@topic Topic " + std::to_string(i) + " | " + std::to_string(i) + "\nTopic " + std::to_string(i) +
              "~\nSome text that keeps this topic well away from the next one.\n";
  std::vector<pagedoc::Problem> problems;
  pagedoc::BuildResult built = pagedoc::build_document(pagedoc::read_source(source, problems), {});
  ASSERT_TRUE(problems.empty() && built.problems.empty());
  write_file("DOC.CON", built.files.contents);
  write_file("DOC.LUT", built.files.lookup);
  write_file("DOC.QTA", built.files.volumes.at(0));
  make_pc();
  for (int n : {1, 11, 200, 383, 384}) {
    // The menu's PgDn moves ten entries and Down one; Up ten times comes back to the first.
    for (int i = 1; i + 10 <= n; i += 10) pc().key(key::kPgDn);
    for (int i = 0; i < (n - 1) % 10; ++i) pc().key(key::kDown);
    then([&, n] { EXPECT_NE(pc().screen_text().find(">Topic " + std::to_string(n) + "\n"), std::string::npos) << n; });
    pc().key(key::kEnter);
    then([&, n] { EXPECT_EQ(at(0, kTextColumn, 12), ("Topic " + std::to_string(n) + "      ").substr(0, 12)) << n; });
    pc().key(key::kEsc);
    for (int i = 0; i < 39; ++i) pc().key(key::kPgUp);
  }
  pc().key(key::kEsc);
  EXPECT_EQ(run(), 0);
}

}  // namespace
}  // namespace pageman::test
