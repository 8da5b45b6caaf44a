// DOS handle functions on host folders: reading, writing, seeking, cutting files, names found
// without regard to case, paths with drives and "..", the handle limit, devices by name,
// duplicated handles, deleting, renaming, links, dates, directories and searches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/calls/dos_calls.h"
#include "pc/dos/files/dos_files.h"
#include "pc/dos/installed_dos.h"
#include "pc/headless/headless_pc.h"
#include "tests/pc/drive_c.h"
#include "tests/support/test_folder.h"

namespace pc {
namespace {

using headless::HeadlessPc;
using test_support::TestFolder;

constexpr uint16_t kFileNotFound = 2, kPathNotFound = 3, kTooMany = 4, kAccessDenied = 5, kBadHandle = 6, kFileExists = 80;

using testing::DriveC;

TEST(DosHandles, WriteSeekReadAndCut) {
  DriveC c;
  uint16_t h = c.create("DATA.BIN");
  EXPECT_EQ(h, 5);  // 0-4 are the standard handles
  c.write(h, "0123456789");
  struct Case {
    int32_t offset;
    uint8_t origin;
    uint32_t position;
    std::string next;  // what a read of 3 gives there
  } cases[] = {
      {0, 0, 0, "012"}, {4, 0, 4, "456"}, {2, 1, 9, "9"}, {-3, 2, 7, "789"}, {5, 2, 15, ""}, {-10, 2, 0, "012"},
  };
  for (const Case& k : cases) {
    DosSeek s = dos_seek(c.m, h, k.offset, k.origin);
    ASSERT_TRUE(s.ok) << k.offset << "/" << int(k.origin);
    EXPECT_EQ(s.position, k.position);
    EXPECT_EQ(c.read_all(h, 3), k.next) << k.offset << "/" << int(k.origin);
  }
  // Before the start of the file, or an origin DOS does not know, is an error; the position stays.
  EXPECT_FALSE(dos_seek(c.m, h, -1, 0).ok);
  EXPECT_FALSE(dos_seek(c.m, h, -11, 2).ok);
  EXPECT_EQ(dos_seek(c.m, h, 0, 3).error, 1);
  EXPECT_EQ(dos_seek(c.m, h, 0, 1).position, 3u);
  // A write of nothing cuts the file at the position, or extends it with zeros.
  ASSERT_TRUE(dos_seek(c.m, h, 6, 0).ok);
  EXPECT_TRUE(dos_write(c.m, h, "", 0).ok);
  EXPECT_EQ(c.folder.get("DATA.BIN"), "012345");
  ASSERT_TRUE(dos_seek(c.m, h, 8, 0).ok);
  EXPECT_TRUE(dos_write(c.m, h, "", 0).ok);
  EXPECT_EQ(c.folder.get("DATA.BIN"), std::string("012345\0\0", 8));
  EXPECT_TRUE(dos_close(c.m, h).ok);
  EXPECT_EQ(dos_close(c.m, h).value, kBadHandle);
}

// A file beyond DOS's 4 GB (a sparse one, so nothing is written to the disk but the marks):
// DOS's own seek sees its first 4 GB - 1 byte and never ends past them; the wide seek reaches
// every byte, and reads and writes follow it there.
TEST(DosHandles, TheWideSeekReachesAFileBeyondFourGigabytes) {
  DriveC c;
  const uint64_t size = 5ull << 30, far = (4ull << 30) + 100;
  {
    std::ofstream out(c.folder.at("HUGE.BIN"), std::ios::binary);
    out.seekp(static_cast<std::streamoff>(far));
    out << "far";
    out.seekp(static_cast<std::streamoff>(size - 4));
    out << "last";
  }
  uint16_t h = c.open("HUGE.BIN", 2);
  EXPECT_EQ(dos_seek(c.m, h, 0, 2).position, 0xFFFFFFFFu);
  struct Case {
    int64_t offset;
    uint8_t origin;
    uint64_t position;
    std::string next;  // what a read of 4 gives there
  } cases[] = {
      {0, 2, size, ""},
      {-4, 2, size - 4, "last"},
      {static_cast<int64_t>(far), 0, far, std::string("far\0", 4)},
      {-104, 1, 4ull << 30, std::string(4, '\0')},
      {10, 0, 10, std::string(4, '\0')},
  };
  for (const Case& k : cases) {
    DosSeekWide s = dos_seek_wide(c.m, h, k.offset, k.origin);
    ASSERT_TRUE(s.ok) << k.offset << "/" << int(k.origin);
    EXPECT_EQ(s.position, k.position);
    EXPECT_EQ(c.read_all(h, 4), k.next) << k.offset << "/" << int(k.origin);
  }
  // Past 4 GB, DOS's seek cannot say where the pointer is: a seek error, and it stays.
  ASSERT_TRUE(dos_seek_wide(c.m, h, static_cast<int64_t>(far), 0).ok);
  EXPECT_EQ(dos_seek(c.m, h, 0, 1).error, 25);
  EXPECT_EQ(dos_seek_wide(c.m, h, 0, 1).position, far);
  // Before the start, beyond the host's offsets, or an unknown origin: errors, the pointer stays.
  EXPECT_EQ(dos_seek_wide(c.m, h, -static_cast<int64_t>(far) - 1, 1).error, 25);
  EXPECT_EQ(dos_seek_wide(c.m, h, INT64_MAX, 2).error, 25);
  EXPECT_EQ(dos_seek_wide(c.m, h, 0, 5).error, 1);
  EXPECT_EQ(dos_seek_wide(c.m, h, 0, 1).position, far);
  // Writes go where the wide seek put the pointer; a write across DOS's 4 GB line within the
  // larger file goes whole, and from beyond it the file grows.
  c.write(h, "FAR");
  ASSERT_TRUE(dos_seek(c.m, h, -2, 2).ok);  // DOS's end: 4 GB - 1 byte
  c.write(h, "line");
  ASSERT_TRUE(dos_seek_wide(c.m, h, 0, 2).ok);
  c.write(h, "more");
  EXPECT_EQ(dos_seek_wide(c.m, h, 0, 1).position, size + 4);
  EXPECT_TRUE(dos_close(c.m, h).ok);
  std::ifstream in(c.folder.at("HUGE.BIN"), std::ios::binary);
  auto bytes_at = [&](uint64_t at, std::size_t n) {
    std::string out(n, '\0');
    in.seekg(static_cast<std::streamoff>(at));
    in.read(out.data(), static_cast<std::streamsize>(n));
    return out;
  };
  EXPECT_EQ(bytes_at(far, 3), "FAR");
  EXPECT_EQ(bytes_at(0xFFFFFFFDull, 4), "line");
  EXPECT_EQ(bytes_at(size - 4, 8), "lastmore");
  EXPECT_EQ(std::filesystem::file_size(c.folder.at("HUGE.BIN")), size + 4);
}

// The wide seek's origins 3 and 4 lead to where data and holes begin, as the file system keeps
// them (in whole blocks): a search skips what would read as zeros.
TEST(DosHandles, TheWideSeekFindsDataAndHoles) {
  DriveC c;
  const uint64_t size = 64ull << 20, mark = 40ull << 20;
  {
    std::ofstream out(c.folder.at("SPARSE.BIN"), std::ios::binary);
    out << "head";
    out.seekp(static_cast<std::streamoff>(mark));
    out << "mark";
  }
  std::filesystem::resize_file(c.folder.at("SPARSE.BIN"), size);
  uint16_t h = c.open("SPARSE.BIN", 0);
  const uint64_t first_hole = dos_seek_wide(c.m, h, 0, 4).position;
  EXPECT_GE(first_hole, 4u);
  EXPECT_LE(first_hole, mark);
  const uint64_t data = dos_seek_wide(c.m, h, static_cast<int64_t>(first_hole), 3).position;
  EXPECT_GE(data, first_hole);
  EXPECT_LE(data, mark);
  EXPECT_EQ(dos_seek_wide(c.m, h, static_cast<int64_t>(mark), 1).position, data + mark) << "the pointer moved there";
  ASSERT_TRUE(dos_seek_wide(c.m, h, static_cast<int64_t>(mark), 3).ok);
  EXPECT_EQ(c.read_all(h, 4), "mark");
  const uint64_t hole = dos_seek_wide(c.m, h, static_cast<int64_t>(mark), 4).position;
  EXPECT_GE(hole, mark + 4);
  // Past the last data, and at or beyond the end, both lead to the end: the end counts as a hole.
  for (uint64_t from : {hole, size - 1, size, size + 10}) {
    EXPECT_EQ(dos_seek_wide(c.m, h, static_cast<int64_t>(from), 3).position, size) << from;
    EXPECT_EQ(dos_seek_wide(c.m, h, static_cast<int64_t>(from), 4).position, std::min(std::max(from, hole), size))
        << from;
  }
  // DOS's own seek knows three origins only.
  EXPECT_EQ(dos_seek(c.m, h, 0, 3).error, 1);
  EXPECT_TRUE(dos_close(c.m, h).ok);
}

TEST(DosHandles, AccessModesAreKept) {
  DriveC c;
  c.folder.put("F.TXT", "abc");
  uint16_t r = c.open("F.TXT", 0), w = c.open("F.TXT", 1);
  EXPECT_EQ(dos_write(c.m, r, "x", 1).value, kAccessDenied);
  char b;
  EXPECT_EQ(dos_read(c.m, w, &b, 1).value, kAccessDenied);
  EXPECT_EQ(dos_open(c.m, "F.TXT", 3).value, 12);  // invalid access code
  EXPECT_TRUE(dos_open(c.m, "F.TXT", 0x42).ok);    // sharing bits do not matter
  // Create empties a file that exists; open does not.
  c.write(w, "XY");
  EXPECT_TRUE(dos_commit(c.m, w).ok);
  EXPECT_EQ(c.folder.get("F.TXT"), "XYc");
  c.create("F.TXT");
  EXPECT_EQ(c.folder.get("F.TXT"), "");
}

TEST(DosHandles, OnlyPlainHostFilesOpen) {
  DriveC c;
  c.folder.put("DIR/X", "");
  EXPECT_EQ(dos_open(c.m, "DIR", 0).value, kAccessDenied);
  EXPECT_EQ(dos_create(c.m, "DIR").value, kAccessDenied);
  // A host device is no DOS file (and a pipe could wait for ever).
  c.pc.map_drive('D', "/dev");
  EXPECT_EQ(dos_open(c.m, "D:\\NULL", 2).value, kAccessDenied);
  EXPECT_EQ(dos_create(c.m, "D:\\NULL").value, kAccessDenied);
  EXPECT_EQ(dos_open(c.m, "D:\\STDOUT", 1).value, kAccessDenied) << "a link to the process's own descriptor";
  // A pipe is no file to be replaced either.
  ASSERT_EQ(mkfifo((c.folder.root() + "/PIPE").c_str(), 0600), 0);
  c.folder.put("NEW", "new");
  EXPECT_EQ(dos_rename_replacing(c.m, "NEW", "PIPE").value, kAccessDenied);
  EXPECT_TRUE(c.folder.has("NEW"));
}

// The companion tools' stream open: a host device by name, read and written in order, and a
// character device to the program; a plain file opens as ever.
TEST(DosHandles, TheToolsOpenHostStreams) {
  DriveC c;
  c.pc.map_drive('D', "/dev");
  DosResult null = dos_open_stream(c.m, "D:\\NULL", 1);
  ASSERT_TRUE(null.ok) << null.value;
  EXPECT_TRUE(dos_device_info(c.m, null.value).value & 0x80);
  DosResult w = dos_write(c.m, null.value, "abc", 3);
  EXPECT_TRUE(w.ok && w.value == 3);
  dos_close(c.m, null.value);
  DosResult zero = dos_open_stream(c.m, "D:\\ZERO", 0);
  ASSERT_TRUE(zero.ok);
  char got[4] = {1, 1, 1, 1};
  EXPECT_EQ(dos_read(c.m, zero.value, got, 4).value, 4);
  EXPECT_EQ(std::string(got, 4), std::string(4, '\0'));
  dos_close(c.m, zero.value);
  c.folder.put("PLAIN", "x");
  DosResult plain = dos_open_stream(c.m, "PLAIN", 0);
  ASSERT_TRUE(plain.ok);
  EXPECT_FALSE(dos_device_info(c.m, plain.value).value & 0x80);
  dos_close(c.m, plain.value);
}

TEST(DosHandles, NamesAreFoundWithoutRegardToCase) {
  DriveC c;
  c.folder.put("tel.dat", "lower");
  c.folder.put("Sub/Deep/Note.Txt", "deep");
  c.folder.put("both.txt", "lower one");
  c.folder.put("BOTH.TXT", "upper one");
  EXPECT_EQ(c.read_all(c.open("TEL.DAT", 0)), "lower");
  EXPECT_EQ(c.read_all(c.open("c:\\SUB\\deep\\NOTE.TXT", 0)), "deep");
  EXPECT_EQ(c.read_all(c.open("BOTH.TXT", 0)), "upper one");  // the same bytes win
  EXPECT_EQ(c.read_all(c.open("both.txt", 0)), "lower one");
  // Creating over a name that exists in other letters empties that file, not a second one.
  uint16_t made = c.create("Tel.Dat");
  c.write(made, "new");
  EXPECT_TRUE(dos_close(c.m, made).ok);
  EXPECT_EQ(c.folder.get("tel.dat"), "new");
  EXPECT_FALSE(c.folder.has("Tel.Dat"));
  // A new file keeps the name as given.
  c.create("NewFile.Txt");
  EXPECT_TRUE(c.folder.has("NewFile.Txt"));
}

// The program's data folder (its help file, its manual) answers an open of a name alone that the
// current directory does not hold, for reading only; a name with a drive or a folder, a name the
// current directory holds and a create never go there.
TEST(DosHandles, TheDataFolderAnswersNamesAloneForReading) {
  DriveC c;
  TestFolder data;
  data.put("DKCFG.HLP", "help");
  data.put("BOTH.TXT", "data copy");
  c.folder.put("both.txt", "own copy");
  dos_files(c.m).set_data_folder(data.root());

  uint16_t h = c.open("dkcfg.hlp", 2);
  EXPECT_EQ(c.read_all(h), "help");
  DosResult w = dos_write(c.m, h, "x", 1);
  EXPECT_FALSE(w.ok) << "the program's data is never changed";
  EXPECT_EQ(w.value, kAccessDenied);
  EXPECT_EQ(data.get("DKCFG.HLP"), "help");
  EXPECT_EQ(c.read_all(c.open("BOTH.TXT", 0)), "own copy");

  for (const char* name : {"C:DKCFG.HLP", "\\DKCFG.HLP", ".\\DKCFG.HLP", "NONE.TXT"}) {
    DosResult r = dos_open(c.m, name, 0);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.value, kFileNotFound) << name;
  }
  uint16_t mine = c.create("DKCFG.HLP");
  c.write(mine, "mine");
  dos_close(c.m, mine);
  EXPECT_EQ(c.folder.get("DKCFG.HLP"), "mine");
  EXPECT_EQ(data.get("DKCFG.HLP"), "help");
}

TEST(DosHandles, PathsWithDrivesDotsAndSlashes) {
  DriveC c;
  TestFolder d_folder;
  c.pc.map_drive('D', d_folder.root());
  d_folder.put("ON_D.TXT", "d");
  c.folder.put("TOP.TXT", "top");
  c.folder.put("SUB/IN.TXT", "in");
  c.folder.put("Mixed/Deeper/LOW.TXT", "low");
  dos_files(c.m).drives()['C'].cwd = "SUB";
  struct Case {
    const char* path;
    const char* content;  // nullptr: path not found
  } cases[] = {
      {"IN.TXT", "in"},
      {"C:IN.TXT", "in"},
      {"\\TOP.TXT", "top"},
      {"..\\TOP.TXT", "top"},
      {"../TOP.TXT", "top"},
      {"..\\..\\..\\TOP.TXT", "top"},
      {"C:\\SUB\\.\\IN.TXT", "in"},
      {".\\IN.TXT", "in"},
      {"\\..\\SUB\\IN.TXT", "in"},
      {"IN.TXT.", "in"},
      {"D:ON_D.TXT", "d"},
      {"d:\\on_d.txt", "d"},
      {"\\MIXED\\DEEPER\\LOW.TXT", "low"},
      {"\\mixed\\deeper\\low.txt", "low"},
      {"\\Mixed\\Deeper\\low.txt", "low"},  // the folders in the host's own letters
      {"\\Mixed\\deeper\\LOW.TXT", "low"},
      {"\\TOP.TXT\\IN.TXT", nullptr},
      {"TOP.TXT", nullptr},
      {"NOSUCH\\IN.TXT", nullptr},
      {"SUB\\\\IN.TXT", nullptr},
      {"*.TXT", nullptr},
      {"F:\\TOP.TXT", nullptr},
      {"", nullptr},
  };
  for (const Case& k : cases) {
    DosResult r = dos_open(c.m, k.path, 0);
    if (!k.content) {
      EXPECT_FALSE(r.ok) << k.path;
      continue;
    }
    ASSERT_TRUE(r.ok) << k.path << ": error " << r.value;
    EXPECT_EQ(c.read_all(r.value), k.content) << k.path;
    dos_close(c.m, r.value);
  }
  EXPECT_EQ(dos_open(c.m, "TOP.TXT", 0).value, kFileNotFound);
  EXPECT_EQ(dos_open(c.m, "NOSUCH\\IN.TXT", 0).value, kPathNotFound);
  // "NAME." is NAME without an extension.
  c.folder.put("SUB/PLAIN", "plain");
  EXPECT_EQ(c.read_all(c.open("PLAIN.", 0)), "plain");
}

TEST(DosHandles, TwentyHandlesAProgram) {
  DriveC c;
  c.folder.put("KEEP.DAT", "precious");
  std::vector<uint16_t> open;
  for (int i = 0; i < 15; ++i) open.push_back(c.open("KEEP.DAT", 0));
  EXPECT_EQ(open.back(), 19);
  EXPECT_EQ(dos_open(c.m, "KEEP.DAT", 0).value, kTooMany);
  // A create that cannot get a handle leaves the file alone.
  EXPECT_EQ(dos_create(c.m, "KEEP.DAT").value, kTooMany);
  EXPECT_EQ(c.folder.get("KEEP.DAT"), "precious");
  // The lowest free handle comes next, the standard ones too.
  dos_close(c.m, open[3]);
  EXPECT_EQ(c.open("KEEP.DAT", 0), open[3]);
  dos_close(c.m, 0);
  EXPECT_EQ(c.open("KEEP.DAT", 0), 0);
}

TEST(DosHandles, AProgramsHandlesCloseAtItsEnd) {
  DriveC c;
  c.folder.put("F.TXT", "x");
  c.pc.run([](Machine& m) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(dos_open(m, "F.TXT", 0).ok);
    dos_force_duplicate(m, 5, 1);  // standard output into the file
    return 0;
  });
  int code = c.pc.run([](Machine& m) {
    EXPECT_TRUE(dos_open(m, "F.TXT", 0).ok);  // all 15 free again
    return dos_write(m, 1, "on screen", 9).ok ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(c.pc.row_text(0).substr(0, 9), "on screen");
  EXPECT_EQ(c.folder.get("F.TXT"), "x");
}

TEST(DosHandles, DuplicatesShareThePosition) {
  DriveC c;
  c.folder.put("F.TXT", "abcdef");
  uint16_t h = c.open("F.TXT", 2);
  DosResult dup = dos_duplicate(c.m, h);
  ASSERT_TRUE(dup.ok);
  EXPECT_EQ(c.read_all(h, 2), "ab");
  EXPECT_EQ(c.read_all(dup.value, 2), "cd");
  EXPECT_TRUE(dos_close(c.m, h).ok);
  EXPECT_EQ(c.read_all(dup.value, 2), "ef");  // still open through the duplicate
  // Forced onto standard output: what the program writes there goes into the file.
  ASSERT_TRUE(dos_force_duplicate(c.m, dup.value, 1).ok);
  c.write(1, "GH");
  EXPECT_TRUE(dos_commit(c.m, 1).ok);
  EXPECT_EQ(c.folder.get("F.TXT"), "abcdefGH");
  EXPECT_EQ(dos_force_duplicate(c.m, dup.value, 20).value, kBadHandle);
  EXPECT_EQ(dos_duplicate(c.m, 17).value, kBadHandle);
}

TEST(DosHandles, DeleteAndRename) {
  DriveC c;
  c.folder.put("A.TXT", "a");
  c.folder.put("B.TXT", "b");
  c.folder.put("lower.txt", "l");
  c.folder.put("RO.TXT", "r");
  c.folder.put("SUB/KEEP", "");
  c.folder.make_read_only("RO.TXT");
  TestFolder other;
  c.pc.map_drive('D', other.root());
  struct Case {
    const char* from;
    const char* to;
    uint16_t error;  // 0: done
  } renames[] = {
      {"A.TXT", "SUB\\MOVED.TXT", 0},   // into another directory of the drive
      {"B.TXT", "SUB\\MOVED.TXT", kAccessDenied},  // the new name is taken
      {"NONE.TXT", "X.TXT", kFileNotFound},
      {"B.TXT", "NOSUCH\\X.TXT", kPathNotFound},
      {"B.TXT", "D:\\B.TXT", 17},       // not the same drive
      {"LOWER.TXT", "Lower.Txt", 0},    // the same file in other letters
      {"RO.TXT", "RO2.TXT", 0},         // read-only files may be renamed
      {"B.TXT", "NUL", kAccessDenied},
  };
  for (const Case& k : renames) {
    DosResult r = dos_rename(c.m, k.from, k.to);
    EXPECT_EQ(r.ok, k.error == 0) << k.from << " -> " << k.to;
    if (k.error) {
      EXPECT_EQ(r.value, k.error) << k.from << " -> " << k.to;
    }
  }
  EXPECT_EQ(c.folder.get("SUB/MOVED.TXT"), "a");
  EXPECT_TRUE(c.folder.has("Lower.Txt"));
  EXPECT_FALSE(c.folder.has("lower.txt"));
  struct Delete {
    const char* path;
    uint16_t error;
  } deletes[] = {
      {"B.TXT", 0},           {"B.TXT", kFileNotFound},         {"RO2.TXT", kAccessDenied},
      {"SUB", kAccessDenied}, {"NOSUCH\\B.TXT", kPathNotFound}, {"PRN", kAccessDenied},
  };
  for (const Delete& k : deletes) {
    DosResult r = dos_delete(c.m, k.path);
    EXPECT_EQ(r.ok, k.error == 0) << k.path;
    if (k.error) {
      EXPECT_EQ(r.value, k.error) << k.path;
    }
  }
  EXPECT_FALSE(c.folder.has("B.TXT"));
  EXPECT_TRUE(c.folder.has("RO2.TXT"));
}

TEST(DosHandles, ReplacingRenameSwapsTheFileInOneStep) {
  DriveC c;
  c.folder.put("tel.dat", "old");
  c.folder.put("RO.DAT", "r");
  c.folder.put("DIR/KEEP", "");
  c.folder.make_read_only("RO.DAT");
  struct Case {
    const char* target;
    uint16_t error;  // 0: done
  } cases[] = {
      {"TEL.DAT", 0},              // an existing file, found in other letters, is replaced
      {"FRESH.DAT", 0},            // no file under the name: an ordinary rename
      {"RO.DAT", kAccessDenied},   // a read-only file is not replaced
      {"DIR", kAccessDenied},      // nor a directory
  };
  for (const Case& k : cases) {
    c.folder.put("TEL.$$$", std::string("new ") + k.target);
    DosResult r = dos_rename_replacing(c.m, "TEL.$$$", k.target);
    EXPECT_EQ(r.ok, k.error == 0) << k.target;
    if (k.error) {
      EXPECT_EQ(r.value, k.error) << k.target;
      EXPECT_TRUE(c.folder.has("TEL.$$$")) << k.target;
    }
  }
  EXPECT_EQ(c.folder.get("tel.dat"), "new TEL.DAT");
  EXPECT_FALSE(c.folder.has("TEL.DAT") && !c.folder.has("tel.dat")) << "the host's own name stays";
  EXPECT_EQ(c.folder.get("FRESH.DAT"), "new FRESH.DAT");
  EXPECT_EQ(c.folder.get("RO.DAT"), "r");
  // The plain rename still refuses a name that is taken.
  c.folder.put("A.DAT", "a");
  DosResult plain = dos_rename(c.m, "TEL.$$$", "A.DAT");
  EXPECT_FALSE(plain.ok);
  EXPECT_EQ(c.folder.get("A.DAT"), "a");
}

// Through a link onto another file system the new file is copied beside the file replaced; the
// copies a run killed part way left there go first, whatever their mode, but nothing that only
// looks like one.
TEST(DosHandles, AReplacingRenameOntoAnotherFileSystemCopiesBesideAndClearsLeftovers) {
  namespace fs = std::filesystem;
  DriveC c;
  const fs::path other = fs::path("/dev/shm") / ("dos_files_" + std::to_string(getpid()));
  struct stat here{}, there{};
  if (!fs::is_directory("/dev/shm") || stat(c.folder.root().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 ||
      here.st_dev == there.st_dev)
    GTEST_SKIP() << "no other file system at hand";
  fs::create_directories(other);
  std::ofstream(other / "phones.dat") << "old";
  std::ofstream(other / ".phones.dat.copy-aB3xY9") << "left by a killed run";
  fs::permissions(other / ".phones.dat.copy-aB3xY9", fs::perms::owner_read);
  std::ofstream(other / "keep") << "the user's";
  fs::create_symlink("keep", other / ".phones.dat.copy-link");
  fs::create_symlink(other / "phones.dat", c.folder.at("TEL.DAT"));
  c.folder.put("TEL.$$$", "new");
  EXPECT_TRUE(dos_rename_replacing(c.m, "TEL.$$$", "TEL.DAT").ok);
  EXPECT_TRUE(fs::is_symlink(c.folder.at("TEL.DAT")));
  std::ifstream in(other / "phones.dat");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(other)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".phones.dat.copy-link", "keep", "phones.dat"}));
  EXPECT_FALSE(c.folder.has("TEL.$$$"));
  fs::remove_all(other);
}

// A second name (this platform's AL = 04h of 56h) only for a plain file of one name that may be
// changed, under a name that is free: the file itself, nothing copied.
TEST(DosHandles, ASecondNameIsGivenOnlyToAPlainFileOfOneName) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(test_support::TestFolder&)> make;  // makes TEL.DAT
    uint16_t error;                                       // 0: linked
  } cases[] = {
      {"a plain file", [](test_support::TestFolder&) {}, 0},
      {"a file with a second name",
       [](test_support::TestFolder& f) { fs::create_hard_link(f.at("TEL.DAT"), f.at("OTHER")); }, kAccessDenied},
      {"a read-only file", [](test_support::TestFolder& f) { f.make_read_only("TEL.DAT"); }, kAccessDenied},
      {"a symbolic link",
       [](test_support::TestFolder& f) {
         fs::rename(f.at("TEL.DAT"), f.at("REAL"));
         fs::create_symlink("REAL", f.at("TEL.DAT"));
       },
       kAccessDenied},
      {"a name already taken", [](test_support::TestFolder& f) { f.put("TEL.B$$", "taken"); }, kFileExists},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DriveC c;
    c.folder.put("TEL.DAT", "old");
    k.make(c.folder);
    DosResult r = dos_link(c.m, "TEL.DAT", "TEL.B$$");
    EXPECT_EQ(r.ok, k.error == 0);
    if (k.error) {
      EXPECT_EQ(r.value, k.error);
      continue;
    }
    struct stat a{}, b{};
    ASSERT_EQ(stat(c.folder.at("TEL.DAT").c_str(), &a), 0);
    ASSERT_EQ(stat(c.folder.at("TEL.B$$").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino) << "the one file under two names";
  }
}

TEST(DosHandles, ReadOnlyFilesRefuseWriting) {
  DriveC c;
  c.folder.put("RO.TXT", "r");
  c.folder.make_read_only("RO.TXT");
  EXPECT_EQ(dos_open(c.m, "RO.TXT", 1).value, kAccessDenied);
  EXPECT_EQ(dos_open(c.m, "RO.TXT", 2).value, kAccessDenied);
  EXPECT_EQ(dos_create(c.m, "RO.TXT").value, kAccessDenied);
  EXPECT_TRUE(dos_open(c.m, "RO.TXT", 0).ok);
  EXPECT_EQ(c.folder.get("RO.TXT"), "r");
  // A file created read-only can still be written through the handle that made it.
  DosResult h = dos_create(c.m, "NEW.TXT", 0x01);
  ASSERT_TRUE(h.ok);
  c.write(h.value, "w");
  EXPECT_EQ(dos_get_attributes(c.m, "NEW.TXT").value, 0x21);
  EXPECT_EQ(dos_create(c.m, "X", 0x10).value, kAccessDenied);  // no directories or labels
}

TEST(DosHandles, AttributesFollowTheWritePermission) {
  DriveC c;
  c.folder.put("F.TXT", "f");
  c.folder.put("DIR/X", "");
  EXPECT_EQ(dos_get_attributes(c.m, "F.TXT").value, 0x20);
  EXPECT_EQ(dos_get_attributes(c.m, "DIR").value, 0x10);
  EXPECT_EQ(dos_get_attributes(c.m, "NONE").value, kFileNotFound);
  ASSERT_TRUE(dos_set_attributes(c.m, "F.TXT", 0x01).ok);
  EXPECT_EQ(dos_get_attributes(c.m, "F.TXT").value, 0x21);
  EXPECT_EQ(dos_open(c.m, "F.TXT", 1).value, kAccessDenied);
  ASSERT_TRUE(dos_set_attributes(c.m, "F.TXT", 0x20).ok);
  EXPECT_TRUE(dos_open(c.m, "F.TXT", 1).ok);
  EXPECT_EQ(dos_set_attributes(c.m, "F.TXT", 0x10).value, kAccessDenied);
}

// A symbolic link is a name of its own: deleting it removes the link whatever the mode of the
// file it names (or when it names nothing), and that file's attributes are never changed through
// it (reading them is).
// The file itself keeps DOS's rules: read-only, it is kept until its attribute is cleared.
TEST(DosHandles, ALinkGoesItselfAndItsFileIsNotChangedThroughIt) {
  DriveC c;
  TestFolder elsewhere;
  const std::string real = elsewhere.at("phones.dat").string();
  auto mode_of = [](const std::string& path) {
    struct stat st{};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  enum class Call { del, set_attributes, clear_attributes, get_attributes };
  struct Case {
    const char* name;
    bool link;  // LINK.DAT names the file elsewhere; else it is a copy of that file
    unsigned mode;  // 0: the link names nothing
    Call call;
    uint16_t error;       // 0: done
    uint16_t attributes;  // what 43h reads when done
    bool name_left;
  } cases[] = {
      {"deleting a link to a read-only file", true, 0444, Call::del, 0, 0, false},
      {"deleting a link to a writable file", true, 0644, Call::del, 0, 0, false},
      {"deleting a link to nothing", true, 0, Call::del, 0, 0, false},
      {"making a file read-only through a link to nothing", true, 0, Call::set_attributes, kFileNotFound, 0, true},
      {"making a file read-only through a link", true, 0644, Call::set_attributes, kAccessDenied, 0, true},
      {"making a file writable through a link", true, 0444, Call::clear_attributes, kAccessDenied, 0, true},
      {"reading the attributes through a link", true, 0444, Call::get_attributes, 0, 0x21, true},
      {"deleting a read-only file", false, 0444, Call::del, kAccessDenied, 0, true},
      {"making a read-only file writable", false, 0444, Call::clear_attributes, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string name = c.folder.at("LINK.DAT").string();
    std::filesystem::remove(name);
    std::filesystem::remove(real);
    if (k.mode) {
      std::ofstream(real, std::ios::binary) << "someone else's";
      chmod(real.c_str(), k.mode);
    }
    if (k.link) {
      std::filesystem::create_symlink(real, name);
    } else {
      std::filesystem::copy_file(real, name);
      chmod(name.c_str(), k.mode);
    }
    DosResult r{};
    switch (k.call) {
      case Call::del: r = dos_delete(c.m, "LINK.DAT"); break;
      case Call::set_attributes: r = dos_set_attributes(c.m, "LINK.DAT", 0x01); break;
      case Call::clear_attributes: r = dos_set_attributes(c.m, "LINK.DAT", 0x00); break;
      case Call::get_attributes: r = dos_get_attributes(c.m, "LINK.DAT"); break;
    }
    EXPECT_EQ(r.ok, k.error == 0);
    if (k.error || k.call == Call::get_attributes) {
      EXPECT_EQ(r.value, k.error ? k.error : k.attributes);
    }
    EXPECT_EQ(std::filesystem::is_symlink(name), k.link && k.name_left);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(name)), k.name_left);
    if (k.mode) {
      EXPECT_EQ(mode_of(real), k.mode) << "the file elsewhere is as it was";
      std::ifstream in(real, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's");
    } else {
      EXPECT_FALSE(std::filesystem::exists(real));
    }
    if (!k.link && k.call == Call::clear_attributes) {
      EXPECT_EQ(dos_get_attributes(c.m, "LINK.DAT").value, 0x20);
      EXPECT_TRUE(dos_delete(c.m, "LINK.DAT").ok) << "deleted once writable";
    }
  }
}

TEST(DosHandles, DateAndTimeOfAFile) {
  DriveC c;
  uint16_t h = c.create("F.TXT");
  constexpr uint16_t kTime = 13 << 11 | 45 << 5 | 10;          // 13:45:20
  constexpr uint16_t kDate = (1991 - 1980) << 9 | 7 << 5 | 4;  // 4 July 1991
  ASSERT_TRUE(dos_set_file_time(c.m, h, kTime, kDate).ok);
  c.write(h, "written after");
  DosFileTime t = dos_get_file_time(c.m, h);
  EXPECT_EQ(t.time, kTime);
  EXPECT_EQ(t.date, kDate);
  dos_close(c.m, h);
  t = dos_get_file_time(c.m, c.open("F.TXT", 0));
  EXPECT_EQ(t.time, kTime);
  EXPECT_EQ(t.date, kDate);
}

TEST(DosDevices, DevicesByNameInAnyFolder) {
  DriveC c;
  c.folder.put("SUB/X", "");
  c.pc.redirect(1);
  struct Case {
    const char* name;
    int printer;  // -1: not a printer
  } printers[] = {{"PRN", 0}, {"prn.txt", 0}, {"LPT1:", 0}, {"lpt2", 1}, {"C:\\SUB\\LPT3.DOC", 2}};
  for (const Case& k : printers) {
    uint16_t h = c.open(k.name, 1);
    c.write(h, k.name);
    EXPECT_EQ(dos_device_info(c.m, h).value, 0xA8C0) << k.name;
    dos_close(c.m, h);
    EXPECT_NE(c.pc.printer(k.printer).output.find(k.name), std::string::npos) << k.name;
  }
  EXPECT_EQ(dos_open(c.m, "C:\\NOSUCH\\NUL", 1).value, kPathNotFound);  // the folder must exist
  uint16_t nul = c.open("SUB\\NUL.TXT", 2);
  c.write(nul, "gone");
  EXPECT_EQ(c.read_all(nul), "");
  EXPECT_EQ(dos_device_info(c.m, nul).value, 0x8084);
  EXPECT_FALSE(c.folder.has("NUL.TXT"));
  // CON is the display even while standard output goes elsewhere.
  c.write(c.open("CON", 1), "to the screen");
  c.write(1, "to the stream");
  EXPECT_EQ(c.pc.row_text(0).substr(0, 13), "to the screen");
  EXPECT_EQ(c.pc.stream(1), "to the stream");
  // Handle 4 is the printer, handle 3 the serial port (none attached).
  c.write(4, "@4");
  EXPECT_NE(c.pc.printer(0).output.find("@4"), std::string::npos);
  c.write(3, "aux");
  struct Info {
    uint16_t handle;
    uint16_t word;
  } infos[] = {{0, 0x80D3}, {1, 0x0002}, {2, 0x80D3}, {3, 0x80C0}, {4, 0xA8C0}};
  for (const Info& k : infos) EXPECT_EQ(dos_device_info(c.m, k.handle).value, k.word) << k.handle;
  uint16_t f = c.create("FILE.TXT");
  EXPECT_EQ(dos_device_info(c.m, f).value, 0x0042);  // drive C, not written
  c.write(f, "x");
  EXPECT_EQ(dos_device_info(c.m, f).value, 0x0002);
}

TEST(DosDevices, APrinterThatFailsAsksTheCriticalErrorHandler) {
  DriveC c;
  c.pc.printer(0).status = 0x90 | 0x20;  // out of paper
  uint16_t h = c.open("PRN", 1);
  c.pc.type("f");  // DOS's own handler asks; the user answers fail
  DosResult r = dos_write(c.m, h, "abc", 3);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, 19 + 9);
  EXPECT_EQ(c.pc.printer(0).output, "");
  EXPECT_EQ(c.pc.row_text(1).substr(0, 45), "Printer out of paper error writing device PRN");
}

TEST(DosDevices, StandardInputGivesTheLineByBytes) {
  DriveC c;
  c.pc.type("hi\r");
  std::string got;
  for (int i = 0; i < 4; ++i) got += c.read_all(0, 1);
  EXPECT_EQ(got, "hi\r\n");
  EXPECT_EQ(c.pc.row_text(0).substr(0, 2), "hi");  // echoed
}

TEST(DosDirectories, MakeChangeRemove) {
  DriveC c;
  EXPECT_TRUE(dos_make_directory(c.m, "Work").ok);
  EXPECT_EQ(dos_make_directory(c.m, "WORK").value, kAccessDenied);  // exists
  EXPECT_EQ(dos_make_directory(c.m, "NONE\\X").value, kPathNotFound);
  EXPECT_TRUE(dos_make_directory(c.m, "WORK\\INNER").ok);
  ASSERT_TRUE(dos_change_directory(c.m, "work\\inner").ok);
  char cwd[64];
  ASSERT_TRUE(dos_current_directory(c.m, 0, cwd).ok);
  EXPECT_STREQ(cwd, "WORK\\INNER");
  EXPECT_EQ(dos_files(c.m).drives()['C'].cwd, "Work\\INNER");  // the host's names, for quick lookup
  EXPECT_TRUE(dos_create(c.m, "HERE.TXT").ok);
  EXPECT_TRUE(c.folder.has("Work/INNER/HERE.TXT"));
  ASSERT_TRUE(dos_change_directory(c.m, "..").ok);
  ASSERT_TRUE(dos_current_directory(c.m, 3, cwd).ok);
  EXPECT_STREQ(cwd, "WORK");
  EXPECT_EQ(dos_change_directory(c.m, "HERE.TXT").value, kPathNotFound);
  EXPECT_EQ(dos_remove_directory(c.m, "INNER").value, kAccessDenied);  // not empty
  EXPECT_EQ(dos_remove_directory(c.m, "C:\\WORK").value, 16);          // the current directory
  EXPECT_TRUE(dos_delete(c.m, "INNER\\HERE.TXT").ok);
  EXPECT_TRUE(dos_remove_directory(c.m, "INNER").ok);
  EXPECT_EQ(dos_remove_directory(c.m, "INNER").value, kPathNotFound);
  ASSERT_TRUE(dos_change_directory(c.m, "\\").ok);
  ASSERT_TRUE(dos_current_directory(c.m, 0, cwd).ok);
  EXPECT_STREQ(cwd, "");
  EXPECT_EQ(dos_current_directory(c.m, 7, cwd).value, 15);  // G: is no drive here
}

TEST(DosDirectories, DrivesAndFreeSpace) {
  DriveC c;
  TestFolder h;
  c.pc.map_drive('H', h.root());
  Regs r;
  r.set_ah(0x0E);
  r.set_dl(7);
  c.m.int86(0x21, r);
  EXPECT_EQ(r.al(), 8);  // A to H
  EXPECT_EQ(dos_get_drive(c.m), 7);
  dos_set_drive(c.m, 20);  // no such drive: nothing changes
  EXPECT_EQ(dos_get_drive(c.m), 7);
  dos_set_drive(c.m, 2);
  DosFreeSpace s = dos_free_space(c.m, 0);
  EXPECT_EQ(s.bytes_per_sector, 512);
  EXPECT_GE(s.sectors_per_cluster, 1);
  EXPECT_LE(s.sectors_per_cluster, 64);
  EXPECT_GT(s.total_clusters, 0);
  EXPECT_LE(s.free_clusters, s.total_clusters);
  EXPECT_EQ(dos_free_space(c.m, 10).sectors_per_cluster, 0xFFFF);  // J: is no drive
  c.pc.set_fault('C', DriveFault::disk_full);
  EXPECT_EQ(dos_free_space(c.m, 3).free_clusters, 0);
}

// Directory searches: the transfer area as DOS lays it out.
struct Found {
  std::string name;
  uint8_t attributes;
  uint32_t size;
};

std::vector<Found> search(Machine& m, const char* pattern, uint16_t attributes) {
  FarPtr dta = m.near_alloc(43);
  dos_set_dta(m, dta);
  std::vector<Found> out;
  for (DosResult r = dos_find_first(m, pattern, attributes); r.ok; r = dos_find_next(m)) {
    char name[13];
    m.mem().copy_out(name, dta.plus(0x1E), 13);
    out.push_back({name, m.mem().read8(dta.plus(0x15)), m.mem().read32(dta.plus(0x1A))});
  }
  return out;
}

// The names found, sorted: the order of a host folder is its own.
std::string names(const std::vector<Found>& found) {
  std::vector<std::string> sorted;
  for (const Found& f : found) sorted.push_back(f.name);
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (const std::string& n : sorted) out += (out.empty() ? "" : " ") + n;
  return out;
}

TEST(DosSearches, WildcardsAndAttributes) {
  DriveC c;
  c.folder.put("TEL.DAT", "12345");
  c.folder.put("tel.bak", "1");
  c.folder.put("TOOL.DAT", "");
  c.folder.put("README", "");
  c.folder.put("CMakeLists.txt", "");  // no DOS name: not shown
  c.folder.put("two.dots.txt", "");
  c.folder.put(".hidden", "");
  c.folder.put("SUB/IN.TXT", "");
  struct Case {
    const char* pattern;
    uint16_t attributes;
    const char* expected;
  } cases[] = {
      {"*.*", 0, "README TEL.BAK TEL.DAT TOOL.DAT"},
      {"*.*", 0x10, "README SUB TEL.BAK TEL.DAT TOOL.DAT"},
      {"*.DAT", 0, "TEL.DAT TOOL.DAT"},
      {"T??.*", 0, "TEL.BAK TEL.DAT"},
      {"*", 0, "README"},  // no extension
      {"tel.dat", 0, "TEL.DAT"},
      {"SUB\\*.*", 0x10, ". .. IN.TXT"},
      {"SUB\\*.*", 0, "IN.TXT"},
      {"*.*", 0x08, ""},  // no volume label
      {"*.XYZ", 0, ""},
      {"NUL", 0, "NUL"},
  };
  for (const Case& k : cases) EXPECT_EQ(names(search(c.m, k.pattern, k.attributes)), k.expected) << k.pattern;
  std::vector<Found> tel = search(c.m, "TEL.DAT", 0);
  ASSERT_EQ(tel.size(), 1u);
  EXPECT_EQ(tel[0].size, 5u);
  EXPECT_EQ(tel[0].attributes, 0x20);
  EXPECT_EQ(search(c.m, "NUL", 0)[0].attributes, 0x40);
  EXPECT_EQ(dos_find_first(c.m, "*.XYZ", 0).value, 18);
  EXPECT_EQ(dos_find_first(c.m, "NONE\\*.*", 0).value, kPathNotFound);
}

TEST(DosSearches, DeletingWhatWasFoundDoesNotSkipEntries) {
  DriveC c;
  for (const char* n : {"A.BAK", "B.BAK", "C.BAK", "D.BAK"}) c.folder.put(n, "");
  FarPtr dta = c.m.near_alloc(43);
  dos_set_dta(c.m, dta);
  int deleted = 0;
  for (DosResult r = dos_find_first(c.m, "*.BAK", 0); r.ok; r = dos_find_next(c.m)) {
    char name[13];
    c.m.mem().copy_out(name, dta.plus(0x1E), 13);
    deleted += dos_delete(c.m, name).ok;
  }
  EXPECT_EQ(deleted, 4);
}

}  // namespace
}  // namespace pc
