// Volume changes: the diskette prompt, its positions, Enter and the other keys, failed opens.
#include "viewer_fixture.h"

namespace pageman::test {
namespace {

class VolumesTest : public ViewerTest {
 protected:
  VolumesTest() {
    auto topics = numbered_topics(4, 30);
    topics[2].volume = topics[3].volume = 'B';
    write_document(make_document(topics));
  }
  std::string heading() const { return at(0, kTextColumn, 7); }
  bool prompt_shown(char letter) const {
    return at(10, 31, 17) == std::string("Insert Diskette ") + letter && at(11, 28, 23) == "Press Enter when ready.";
  }
};

TEST_F(VolumesTest, ATopicOfAnotherVolumeAsksForItsDiskette) {
  make_pc();
  pc().keys({key::kDown, key::kDown, key::kEnter});
  then([&] {
    EXPECT_TRUE(prompt_shown('B'));
    EXPECT_EQ(pc().screen_text(), std::string(10, '\n') + std::string(31, ' ') + "Insert Diskette B\n" +
                                      std::string(28, ' ') + "Press Enter when ready." + std::string(13, '\n'));
    EXPECT_EQ(pc().attr_at(10, 31), 0x0F);
    EXPECT_EQ(pc().attr_at(10, 47), 0x0F);
  });
  pc().key(key::kEnter);
  then([&] { EXPECT_EQ(heading(), "Topic 3"); });
  pc().keys({key::kEsc, key::kDown, key::kEnter});
  then([&] { EXPECT_EQ(heading(), "Topic 4") << "the mounted volume is not asked for"; });
  pc().keys({key::kEsc, key::kUp, key::kUp, key::kEnter});
  then([&] { EXPECT_TRUE(prompt_shown('A')); });
  pc().keys({key::kEnter});
  then([&] { EXPECT_EQ(heading(), "Topic 2"); });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

TEST_F(VolumesTest, AnyKeyButEnterCancelsAndTheMenuComesBack) {
  make_pc();
  pc().keys({key::kDown, key::kDown, key::kEnter, pc::keys::from_char('n')});
  then([&] {
    EXPECT_EQ(at(2, 20, 8), ">Topic 3");
    EXPECT_EQ(at(24, 20, 7), "F1-Help");
  });
  pc().keys({key::kUp, key::kEnter});
  then([&] { EXPECT_EQ(heading(), "Topic 2") << "volume A is still mounted"; });
  pc().keys({key::kEsc, key::kDown, key::kEnter});
  then([&] { EXPECT_TRUE(prompt_shown('B')); });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

TEST_F(VolumesTest, AFailedOpenKeepsThePromptUntilTheVolumeCanBeOpened) {
  std::string volume_b = read_file("DOC.QTB");
  remove_file("DOC.QTB");
  make_pc();
  pc().keys({key::kDown, key::kDown, key::kEnter, key::kEnter, key::kEnter});
  then([&] {
    EXPECT_TRUE(prompt_shown('B'));
    write_file("DOC.QTB", volume_b);
  });
  pc().key(key::kEnter);
  then([&] { EXPECT_EQ(heading(), "Topic 3"); });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

TEST_F(VolumesTest, AfterACancelledFailedOpenNoVolumeCountsAsMounted) {
  remove_file("DOC.QTB");
  make_pc();
  pc().keys({key::kDown, key::kDown, key::kEnter, key::kEnter, key::kEsc});
  then([&] { EXPECT_EQ(at(2, 20, 8), ">Topic 3"); });
  pc().keys({key::kEnter});
  then([&] { EXPECT_TRUE(prompt_shown('B')) << "asked again, not shown from a volume that is not open"; });
  pc().keys({key::kEsc, key::kUp, key::kEnter});
  then([&] { EXPECT_TRUE(prompt_shown('A')) << "volume A was closed for the failed change"; });
  pc().keys({key::kEnter});
  then([&] { EXPECT_EQ(heading(), "Topic 2"); });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

TEST_F(VolumesTest, TheFortyColumnPromptIsPlacedForItsWidth) {
  make_pc({pc::Adapter::colour, 1});
  pc().keys({key::kDown, key::kDown, key::kEnter});
  then([&] {
    EXPECT_EQ(at(10, 11, 17), "Insert Diskette B");
    EXPECT_EQ(at(11, 8, 23), "Press Enter when ready.");
  });
  pc().keys({key::kEsc, key::kEsc});
  run();
}

}  // namespace
}  // namespace pageman::test
