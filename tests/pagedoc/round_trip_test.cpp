// Documents the builder writes, viewed and printed on the headless PC: every topic opens on its
// own heading, over several volumes, and a printed topic is its source text.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pageman::test
