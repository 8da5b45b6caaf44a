// The buffer of an open file: writes reach the host at the calls that put them out, every handle
// and every entry of a file reads what was written, a gathered write that fails is still
// reported to the program, and what was read ahead is let go when the program waits.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>

#include "pc/calls/dos_calls.h"
#include "pc/dos/files/dos_file_buffer.h"
#include "pc/headless/headless_pc.h"
#include "tests/pc/drive_c.h"
#include "tests/support/test_folder.h"

namespace pc {
namespace {

using headless::HeadlessPc;
using test_support::TestFolder;

using Files = testing::DriveC;

// Each way of putting gathered writes out, from the same start: "abc" written to a new file.
TEST(DosFileBuffer, GatheredWritesGoOutAtTheCallsThatAskForThem) {
  struct Case {
    const char* name;
    std::function<void(Files&, uint16_t)> call;
  } cases[] = {
      {"close", [](Files& f, uint16_t h) { EXPECT_TRUE(dos_close(f.m, h).ok); }},
      {"commit", [](Files& f, uint16_t h) { EXPECT_TRUE(dos_commit(f.m, h).ok); }},
      {"closing a duplicate",
       [](Files& f, uint16_t h) {
         DosResult dup = dos_duplicate(f.m, h);
         ASSERT_TRUE(dup.ok);
         EXPECT_TRUE(dos_close(f.m, dup.value).ok);
       }},
      {"a move away", [](Files& f, uint16_t h) { EXPECT_TRUE(dos_seek(f.m, h, 0, 0).ok); }},
      {"a read of the file under another handle",
       [](Files& f, uint16_t) {
         uint16_t r = f.open("OUT.TXT", 0);
         EXPECT_EQ(f.read_all(r, 10), "abc");
       }},
  };
  for (const Case& c : cases) {
    Files f;
    uint16_t h = f.create("OUT.TXT");
    f.write(h, "a");
    f.write(h, "bc");
    EXPECT_EQ(f.folder.get("OUT.TXT"), "") << c.name << ": still gathered";
    c.call(f, h);
    EXPECT_EQ(f.folder.get("OUT.TXT"), "abc") << c.name;
  }
}

// A file rewritten in place while the program waits for a key (as a document builder rewrites
// the files a viewer has open) is read as it is on the disk then, not from what was read ahead
// before the wait; gathered writes stay gathered.
TEST(DosFileBuffer, AFileReadAfterAWaitForAKeyIsReadAsItIsOnTheDiskThen) {
  Files f;
  f.folder.put("DOC.TXT", "old text");
  uint16_t doc = f.open("DOC.TXT", 0);
  EXPECT_EQ(f.read_all(doc, 4), "old ");  // the rest is read ahead
  uint16_t out = f.create("OUT.TXT");
  f.write(out, "kept");
  f.pc.action([&] { f.folder.put("DOC.TXT", "NEW TEXT, LONGER"); });
  f.pc.key(keys::kEnter);
  EXPECT_EQ(dos_read_key(f.m), '\r');
  EXPECT_EQ(f.read_all(doc, 100), "TEXT, LONGER");
  ASSERT_TRUE(dos_seek(f.m, doc, 0, 0).ok);
  EXPECT_EQ(f.read_all(doc, 3), "NEW");
  EXPECT_EQ(f.folder.get("OUT.TXT"), "") << "the writes are still gathered";
  EXPECT_TRUE(dos_close(f.m, out).ok);
  EXPECT_EQ(f.folder.get("OUT.TXT"), "kept");
}

TEST(DosFileBuffer, AFullBufferGoesOutAndBigWritesGoStraight) {
  Files f;
  uint16_t h = f.create("BIG.BIN");
  std::string part(4000, 'x');
  for (int i = 0; i < 5; ++i) f.write(h, part);  // 20000 bytes: one buffer full went out
  EXPECT_EQ(f.folder.get("BIG.BIN").size(), 16000u);
  std::string big(FileBuffer::kSize, 'y');
  f.write(h, big);  // too big to gather: what was held goes first, then this
  EXPECT_EQ(f.folder.get("BIG.BIN"), std::string(20000, 'x') + big);
  // The size counts writes not yet made.
  f.write(h, "z");
  EXPECT_EQ(dos_seek(f.m, h, 0, 2).position, 20000u + FileBuffer::kSize + 1);
}

// A file larger than the usual read ahead and no larger than the largest is read ahead whole;
// small reads from anywhere in it, and after another entry wrote into it, read what is there.
TEST(DosFileBuffer, AFileReadAheadWholeReadsAsItIs) {
  for (std::size_t size : {std::size_t{FileBuffer::kSize} + 1, std::size_t{40960}, std::size_t{FileBuffer::kLargest},
                           std::size_t{FileBuffer::kLargest} + 1}) {
    SCOPED_TRACE(size);
    Files f;
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    f.folder.put("DATA.BIN", bytes);
    uint16_t h = f.open("DATA.BIN", 0);
    std::string read;
    for (std::string piece; !(piece = f.read_all(h, 999)).empty();) read += piece;
    EXPECT_EQ(read, bytes);
    ASSERT_TRUE(dos_seek(f.m, h, 100, 0).ok);
    EXPECT_EQ(f.read_all(h, 5), bytes.substr(100, 5));
    uint16_t writer = f.open("data.bin", 1);
    ASSERT_TRUE(dos_seek(f.m, writer, static_cast<int32_t>(size - 3), 0).ok);
    f.write(writer, "XYZW");
    ASSERT_TRUE(dos_seek(f.m, h, static_cast<int32_t>(size - 4), 0).ok);
    EXPECT_EQ(f.read_all(h, 10), bytes.substr(size - 4, 1) + "XYZW");
  }
}

TEST(DosFileBuffer, ReadsSeeWhatAnyEntryOfTheFileWrote) {
  Files f;
  f.folder.put("DATA.TXT", "0123456789");
  uint16_t reader = f.open("DATA.TXT", 0), writer = f.open("data.txt", 1);
  EXPECT_EQ(f.read_all(reader, 2), "01");  // the rest is read ahead
  EXPECT_TRUE(dos_seek(f.m, writer, 4, 0).ok);
  f.write(writer, "AB");
  EXPECT_EQ(f.read_all(reader, 8), "23AB6789") << "the read-ahead was let go";
  // Writes and reads through one handle: the read finds the bytes written.
  uint16_t both = f.open("DATA.TXT", 2);
  f.write(both, "xy");
  EXPECT_TRUE(dos_seek(f.m, both, 0, 0).ok);
  EXPECT_EQ(f.read_all(both, 4), "xy23");
  // Reads from the middle of what was read ahead, and past the end.
  EXPECT_TRUE(dos_seek(f.m, both, 8, 0).ok);
  EXPECT_EQ(f.read_all(both, 10), "89");
  EXPECT_EQ(f.read_all(both, 10), "");
}

// Two entries of one file, each gathering: whichever writes, what the other gathered goes out
// first, so the later write wins where they overlap, whatever order the closes come in.
TEST(DosFileBuffer, WritesUnderTwoEntriesOfAFileReachItInTheProgramsOrder) {
  for (bool first_opened_writes_last : {true, false}) {
    Files f;
    f.folder.put("F.TXT", "");
    uint16_t a = f.open("F.TXT", 1), b = f.open("f.txt", 1);
    if (!first_opened_writes_last) std::swap(a, b);
    f.write(a, "abc");
    EXPECT_TRUE(dos_seek(f.m, b, 1, 0).ok);
    f.write(b, "X");
    EXPECT_EQ(f.folder.get("F.TXT"), "abc") << first_opened_writes_last;
    EXPECT_TRUE(dos_seek(f.m, a, 1, 0).ok);
    f.write(a, "Q");
    EXPECT_EQ(f.folder.get("F.TXT"), "aXc") << first_opened_writes_last;
    EXPECT_TRUE(dos_close(f.m, a).ok);
    EXPECT_TRUE(dos_close(f.m, b).ok);
    EXPECT_EQ(f.folder.get("F.TXT"), "aQc") << first_opened_writes_last;
  }
}

TEST(DosFileBuffer, AProgramThatEndsWithFilesOpenLosesNothing) {
  Files f;
  int code = f.pc.run([](Machine& m) {
    DosResult h = dos_create(m, "KEPT.TXT");
    dos_write(m, h.value, "kept", 4);
    return 0;  // no close: DOS closes what the program left open
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(f.folder.get("KEPT.TXT"), "kept");
}

// A host write that fails after the program was told its bytes were written: the next write, the
// commit and the close say so.
TEST(DosFileBuffer, AGatheredWriteThatFailsIsReportedByTheCloseAtTheLatest) {
  struct rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 10;  // files of this process stop growing at 10 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  {
    Files f;
    uint16_t h = f.create("FULL.TXT");
    f.write(h, std::string(20, 'a'));  // gathered: fine for now
    DosResult commit = dos_commit(f.m, h);
    EXPECT_FALSE(commit.ok);
    EXPECT_EQ(commit.value, 5);
    EXPECT_FALSE(dos_write(f.m, h, "b", 1).ok) << "every later write fails";
    EXPECT_FALSE(dos_close(f.m, h).ok);
    EXPECT_EQ(dos_close(f.m, h).value, 6) << "the handle is closed all the same";

    uint16_t g = f.create("FULL2.TXT");
    f.write(g, std::string(20, 'a'));
    EXPECT_FALSE(dos_close(f.m, g).ok);
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
}

}  // namespace
}  // namespace pc
