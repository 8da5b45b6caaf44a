// A program's own buffer over a DOS handle: reads and writes of any size come out as the file
// holds them, across the buffer's end and the file's; a failed read or write stops the stream.
#include "pc/calls/dos_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/pc/drive_c.h"

namespace pc {
namespace {

using Files = testing::DriveC;

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23 + i / 997 % 3);
  return s;
}

TEST(DosStream, PiecesOfAnySizeComeAsTheFileHoldsThem) {
  const std::size_t pieces[] = {1, 80, DosStream::kSize - 1, 1, DosStream::kSize, 7000, 3};
  for (std::size_t size : {std::size_t{0}, std::size_t{100}, DosStream::kSize, 3 * DosStream::kSize + 5}) {
    SCOPED_TRACE(size);
    Files f;
    const std::string bytes = pattern(size);
    f.folder.put("DATA.BIN", bytes);
    DosStream in(f.m, f.open("DATA.BIN", 0));
    std::string read;
    for (std::size_t n : pieces) {
      std::string piece(n, '\0');
      piece.resize(in.read(piece.data(), n));
      read += piece;
    }
    while (true) {
      char c;
      if (in.read(&c, 1) != 1) break;
      read += c;
    }
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(in.failed());

    uint16_t h = f.create("COPY.BIN");
    DosStream out(f.m, h);
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
      std::size_t n = std::min(pieces[i % std::size(pieces)], bytes.size() - at);
      ASSERT_TRUE(out.write(bytes.data() + at, n));
      at += n;
    }
    ASSERT_TRUE(out.flush());
    ASSERT_TRUE(dos_close(f.m, h).ok);
    EXPECT_EQ(f.folder.get("COPY.BIN"), bytes);
  }
}

TEST(DosStream, AFailedCallStopsTheStream) {
  Files f;
  f.folder.put("DATA.BIN", pattern(100));
  uint16_t h = f.open("DATA.BIN", 0);
  {
    // Writes to a file opened for reading: DOS refuses the first buffer full.
    DosStream out(f.m, h);
    std::string big = pattern(DosStream::kSize + 10);
    EXPECT_FALSE(out.write(big.data(), big.size()));
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.write("x", 1));
    EXPECT_FALSE(out.flush());
  }
  ASSERT_TRUE(dos_close(f.m, h).ok);
  {
    // Reads from a handle no longer open.
    DosStream in(f.m, h);
    char c;
    EXPECT_EQ(in.read(&c, 1), 0u);
    EXPECT_TRUE(in.failed());
  }
  EXPECT_EQ(f.folder.get("DATA.BIN"), pattern(100));
}

}  // namespace
}  // namespace pc
