// The text window: chunk loads forward and backward, their overlap, and the searches that run
// across chunk boundaries.
#include <filesystem>

#include "pageman/text_window.h"
#include "viewer_fixture.h"

namespace pageman::test {
namespace {

// A volume whose bytes name their positions (letters in a cycle of 23), with `marks` placed.
std::string volume(std::size_t size, std::initializer_list<std::pair<uint32_t, char>> marks = {}) {
  // Checks how the window moves over a volume larger than its 10240-byte chunk. The tests write a
  // volume from this generator or by hand, then call the loading and search routines on a Viewer
  // from run_routines(). A search may load another chunk, and the offset it returns counts from
  // the chunk loaded at that moment. Tests that cross chunks therefore check chunk_start or turn
  // the offset into a volume position with position_of().
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 23);
  for (auto [at, c] : marks) text[at] = c;
  return text;
}

class TextWindowTest : public ViewerTest {};

TEST_F(TextWindowTest, ForwardLoadsContinueWhereTheChunkEndedUntilTheVolumeEnds) {
  write_file("DOC.QTA", volume(25000));
  run_routines([](Viewer& v) {
    load_chunk(v, 0);
    EXPECT_EQ(v.text.chunk_count, 10240);
    EXPECT_FALSE(v.text.at_volume_end);
    EXPECT_EQ(loaded_end(v), 10240);
    load_next_chunk(v);
    EXPECT_EQ(v.text.chunk_start, 10240u);
    // 10240 % 23 is 5, so this byte is 'f'. The first chunk began with 'a', so a load that left
    // the old bytes in place would show.
    EXPECT_EQ(chunk_byte(v, 0), 'a' + 10240 % 23);
    load_next_chunk(v);
    EXPECT_EQ(v.text.chunk_start, 20480u);
    // 25000 bytes are two full chunks and a rest of 4520.
    EXPECT_EQ(v.text.chunk_count, 4520);
    EXPECT_TRUE(v.text.at_volume_end);
    EXPECT_EQ(loaded_end(v), 4519) << "the volume's final byte is its end mark";
    // The load counter shows that the next call reads nothing, which the unchanged text alone
    // could not prove.
    uint32_t loads = v.text.loads;
    load_next_chunk(v);
    EXPECT_EQ(v.text.loads, loads) << "nothing follows the end of the volume";
  });
}

TEST_F(TextWindowTest, BackwardLoadsOverlapBy2048BytesAndStopAtTheVolumeStart) {
  write_file("DOC.QTA", volume(30000));
  run_routines([](Viewer& v) {
    load_chunk(v, 20000);
    load_previous_chunk(v);
    // A backward load starts 8192 bytes earlier, so 20000 becomes 11808, and 2048 bytes of the old
    // chunk are loaded again at the end of the new one.
    EXPECT_EQ(v.text.chunk_start, 11808u);
    EXPECT_EQ(chunk_byte(v, 8192), 'a' + 20000 % 23) << "the old first byte lies at offset 8192";
    EXPECT_FALSE(v.text.at_volume_start);
    load_previous_chunk(v);
    EXPECT_EQ(v.text.chunk_start, 3616u);
    load_previous_chunk(v);
    // 3616 - 8192 would fall below the volume, so the start is cut to 0.
    EXPECT_EQ(v.text.chunk_start, 0u);
    EXPECT_TRUE(v.text.at_volume_start);
    uint32_t loads = v.text.loads;
    load_previous_chunk(v);
    EXPECT_EQ(v.text.loads, loads);
    load_chunk(v, 0);
    EXPECT_FALSE(v.text.at_volume_start) << "only a backward load that was cut to 0 sets it";
  });
}

TEST_F(TextWindowTest, ForwardSearchGoesOnInTheFollowingChunks) {
  // The marks stand on the last byte of the first chunk, on the first byte of the second, and in
  // the fourth, which starts at 30720.
  write_file("DOC.QTA", volume(35000, {{10239, '#'}, {10240, '!'}, {31000, '@'}}));
  run_routines([](Viewer& v) {
    load_chunk(v, 0);
    EXPECT_EQ(scan_forward(v, 100, '#'), 10239) << "the chunk's last byte belongs to it";
    EXPECT_EQ(scan_forward(v, 100, '!'), 0) << "the next chunk's first byte is the one that followed";
    EXPECT_EQ(v.text.chunk_start, 10240u);
    // The inner search runs first and may change the chunk; position_of() then works from the one
    // now loaded.
    EXPECT_EQ(position_of(v, scan_forward(v, 0, '@')), 31000u);
    uint16_t none = scan_forward(v, 0, '$');
    EXPECT_TRUE(v.text.at_volume_end);
    EXPECT_EQ(none, loaded_end(v)) << "not found: just past the loaded text";
  });
}

TEST_F(TextWindowTest, ForwardSearchDoesNotFindTheEndMark) {
  write_file("DOC.QTA", volume(500, {{499, '~'}}));
  run_routines([](Viewer& v) {
    load_chunk(v, 0);
    // Offset 499 does hold the '~', but it equals loaded_end(), so the result means "not found".
    EXPECT_EQ(scan_forward(v, 0, '~'), 499);
    EXPECT_EQ(loaded_end(v), 499);
  });
}

TEST_F(TextWindowTest, BackwardSearchLoadsEarlierChunks) {
  struct Case {
    const char* what;
    uint32_t chunk_at;
    int from;
    uint32_t mark_at;  // where the value stands in the volume
    uint32_t expect_chunk;
  };
  // Each backward load normally goes 8192 bytes back, as in 20000, 11808, 3616. From 5000 the
  // start is cut to 0, so the old first byte lies at offset 5000 instead of 8192 and the search
  // must go on at 4999. A start of -2 means position 19998, in the chunk before.
  const Case cases[] = {
      {"inside the chunk", 20000, 500, 20100, 20000},
      {"in the chunk before", 20000, 500, 19000, 11808},
      {"start cut to 0, going on at the byte before the old chunk", 5000, 100, 4999, 0},
      {"from two bytes before the chunk", 20000, -2, 19998, 11808},
      {"two chunks back", 20000, 10, 5000, 3616},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("DOC.QTA", volume(30000, {{c.mark_at, '|'}}));
    make_pc();
    run_routines([&](Viewer& v) {
      load_chunk(v, c.chunk_at);
      BackwardScan found = scan_backward(v, c.from, '|');
      EXPECT_TRUE(found.found);
      EXPECT_EQ(v.text.chunk_start, c.expect_chunk);
      EXPECT_EQ(position_of(v, found.offset), c.mark_at);
    });
  }
}

TEST_F(TextWindowTest, BackwardSearchWithoutAMatchEndsAtTheVolumesFirstByte) {
  write_file("DOC.QTA", volume(30000));
  run_routines([](Viewer& v) {
    load_chunk(v, 25000);
    // The chunk starts run 25000, 16808, 8616, 424 and 0; the search gives up only after the last
    // of them.
    BackwardScan none = scan_backward(v, 3000, '|');
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.offset, 0);
    EXPECT_EQ(v.text.chunk_start, 0u);
  });
}

TEST_F(TextWindowTest, FindHeadingGivesTheStartOfTheLineWithTheNextTilde) {
  std::string text = "first line\r\nTopic one~\r\nbody\r\n";
  std::string second = "Topic two~\r\n";
  // The filler puts the second heading at position 12032, beyond the first chunk of 10240 bytes.
  std::string padded = text + std::string(12000, 'x') + "\r\n" + second + "last\r\n";
  write_file("DOC.QTA", padded + "\x1A");
  run_routines([&](Viewer& v) {
    load_chunk(v, 0);
    EXPECT_EQ(find_heading(v, 0), 12) << "the line holding the first '~'";
    EXPECT_EQ(find_heading(v, 12), 12) << "a heading line finds itself";
    uint16_t next = find_heading(v, 30);
    EXPECT_EQ(position_of(v, next), padded.find("Topic two")) << "found in the following chunk";
    // The start is relative to the chunk that the search before it loaded, and points at the line
    // "last".
    uint16_t none = find_heading(v, static_cast<uint16_t>(next + second.size()));
    EXPECT_EQ(position_of(v, none), padded.size()) << "no further '~': after the volume's last LF";
  });
}

TEST_F(TextWindowTest, FindHeadingOnTheVolumesFirstLineGivesItsFirstByte) {
  write_file("DOC.QTA", "Opening~\r\ntext\r\n\x1A");
  run_routines([](Viewer& v) {
    load_chunk(v, 0);
    // No LF comes before this heading, so the result must be the first byte itself and not the one
    // after a line end.
    EXPECT_EQ(find_heading(v, 0), 0);
  });
}

TEST_F(TextWindowTest, AVolumeBeyondTheTwentyFourBitLimitEndsThere) {
  // A sparse file: only its size matters.
  write_file("DOC.QTA", "");
  // Resizing needs an existing file, so the empty one is written first.
  std::filesystem::resize_file(folder_.at("DOC.QTA"), kPositionLimit + 5000);
  run_routines([](Viewer& v) {
    load_chunk(v, kPositionLimit - 4000);
    // The file goes on for 9000 bytes from here, but the chunk stops at the limit after 4000.
    EXPECT_EQ(v.text.chunk_count, 4000);
    EXPECT_TRUE(v.text.at_volume_end);
    EXPECT_EQ(scan_forward(v, 0, '~'), 3999) << "the search ends instead of wrapping to position 0";
  });
}

}  // namespace
}  // namespace pageman::test
