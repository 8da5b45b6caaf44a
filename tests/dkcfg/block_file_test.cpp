// locate_block and write_block: where the search finds a block, and what a failed write shows
// while the file stays as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "dkcfg/block_file.h"
#include "dkcfg_fixture.h"
#include "tests/support/test_name.h"

namespace dkcfg::testing {
namespace {

// The mark goes into one byte of the identification text, so blocks that are otherwise equal can
// be told apart. A test can then see which of several blocks was found or written.
ConfigBlock marked_block(uint8_t mark) {
  ConfigBlock b = organizer_block();
  b[field::kIdentText] = mark;
  return b;
}

// The search as described, one chunk at a time, to compare with.
uint32_t chunk_by_chunk(const std::string& file) {
  // Holds the first kCarried bytes of the chunk searched just before, the one nearer the end.
  // Appended to the next lower chunk, they complete a signature that starts in that chunk and runs
  // over its upper edge.
  std::string carried;
  // The position is signed because the last step takes it below zero, which ends the loop. Chunks
  // are counted from the end of the file, so a remainder at the front that is shorter than a chunk
  // is never looked at: with 2500 bytes the chunks start at 1476 and 452, and bytes 0 to 451 are
  // skipped.
  for (int64_t pos = static_cast<int64_t>(file.size()) - kChunk; pos >= 0; pos -= kChunk) {
    std::string area = file.substr(static_cast<std::size_t>(pos), kChunk) + carried;
    // Within one chunk the lowest signature wins, although the chunks themselves are taken from
    // the end towards the front.
    std::size_t at = area.find("ZTQDK");
    if (at != std::string::npos) return static_cast<uint32_t>(pos + static_cast<int64_t>(at));
    carried = area.substr(0, kCarried);
  }
  return 0;
}

// One file to search: its length, where blocks are laid into it, and the offset the search must
// return.
struct Layout {
  const char* what;
  uint32_t size;
  std::vector<uint32_t> signatures;  // each the start of a block (cut at the end of the file)
  uint32_t found;                    // 0: not found
};

class LocateBlock : public ::testing::TestWithParam<Layout> {};

TEST_P(LocateBlock, FindsTheBlockOfTheRightChunk) {
  const Layout& l = GetParam();
  // The block that program_file needs is put at 0 and its signature overwritten, so the only
  // signatures left are the ones the layout lists. The filler runs from 'a' to 'w' and cannot form
  // one by chance.
  std::string file = program_file(l.size, 0, organizer_block()).replace(0, 5, "xxxxx");
  for (std::size_t i = 0; i < l.signatures.size(); ++i) {
    std::string block = block_bytes(marked_block(static_cast<uint8_t>('1' + i)));
    // Near the end of the file fewer bytes are replaced than the block has, and the string grows;
    // the resize below cuts it back. For a block at 4800 in 5000 bytes, 200 bytes are replaced by
    // 365, and the last 165 are cut off again.
    file.replace(l.signatures[i], std::min<std::size_t>(block.size(), l.size - l.signatures[i]), block);
  }
  file.resize(l.size);
  Rig rig;
  rig.folder.put("PROG.EXE", file);
  // Starts at a value no layout expects, so a 0 can only come from the search.
  uint64_t found = 1;
  rig.inside([&](Dkcfg& d) { found = locate_block(d, "PROG.EXE"); });
  EXPECT_EQ(found, l.found) << l.what;
  if (l.found) {
    EXPECT_EQ(rig.err(), "");
  } else {
    // A search without a result must also report it, naming the file as it was given.
    EXPECT_EQ(rig.err(), "Cannot find configuration data in PROG.EXE.") << l.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LocateBlock,
    ::testing::Values(Layout{"across the last chunk boundary", 5000, {5000 - 1024 - 2}, 5000 - 1024 - 2},
                      Layout{"across a boundary deep inside", 100000, {100000 - 40 * 1024 - 3}, 100000 - 40 * 1024 - 3},
                      Layout{"two chunks: the one nearer the end", 5000, {100, 3000}, 3000},
                      Layout{"one chunk: the lower", 5000, {3000, 3500}, 3000},
                      Layout{"nearer the end across reads", 200000, {700, 150000, 199000 - 400}, 199000 - 400},
                      Layout{"in front of the first whole chunk", 2500, {100}, 0},
                      Layout{"a file under 1024 bytes", 1000, {10}, 0},
                      Layout{"less than 365 bytes before the end", 5000, {4800}, 0},
                      Layout{"no signature", 70000, {}, 0}),
    test_support::named_by(&Layout::what));

TEST(LocateBlock, AgreesWithTheSearchOneChunkAtATime) {
  // A fixed seed gives the same files in every run, so a failing size can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    uint32_t size = 1024 + random() % 120000;
    std::string file(size, 'x');
    // Places up to three signatures, which may overlap and spoil one another; the reference search
    // sees the same bytes, so the comparison still holds. The start is at most size - 6, so the
    // five letters fit and the file keeps its length.
    for (int n = random() % 4; n > 0; --n) file.replace(random() % (size - 5), 5, "ZTQDK");
    // Calls the search directly with a reader over the string, without a machine or a file. The
    // reader receives an offset, a buffer and a count, and returns whether the read worked.
    uint64_t found = search_signature(size, "ZTQDK", [&](uint64_t offset, uint8_t* out, uint32_t count) {
      std::memcpy(out, file.data() + offset, count);
      return true;
    });
    EXPECT_EQ(found, chunk_by_chunk(file)) << "size " << size;
  }
}

TEST(LocateBlock, AReadThatFailsPartWayGoesOnChunkByChunkAsFarAsItCan) {
  // The length is a multiple of 1024, so chunk edges fall on multiples of 1024 and the unreadable
  // part below is exactly one chunk.
  std::string file(40 * 1024, 'x');
  file.replace(3 * 1024 + 10, 5, "ZTQDK");    // behind the unreadable part: never reached
  file.replace(20 * 1024 + 10, 5, "ZTQDK");
  uint32_t bad_from = 10 * 1024, bad_to = 11 * 1024;  // one unreadable chunk
  auto read = [&](uint64_t offset, uint8_t* out, uint32_t count) {
    // Fails a read that touches even one byte of the bad range. A large read across it therefore
    // fails as a whole, while a chunk starting at 11 * 1024 can still be read.
    if (offset < bad_to && offset + count > bad_from) return false;
    std::memcpy(out, file.data() + offset, count);
    return true;
  };
  // The signature at 20 * 1024 + 10 lies between the bad chunk and the end, so it must be found
  // even if a larger read that covers both has failed.
  EXPECT_EQ(search_signature(static_cast<uint32_t>(file.size()), "ZTQDK", read), 20u * 1024 + 10);
  // With the upper signature gone only the one at 3 * 1024 + 10 remains. The search comes from the
  // end and stops at the bad chunk, so the answer is 0.
  file.replace(20 * 1024 + 10, 5, "xxxxx");
  EXPECT_EQ(search_signature(static_cast<uint32_t>(file.size()), "ZTQDK", read), 0u);
}

// A file of data regions with holes between them, as the file system keeps a sparse file: the
// bytes (zeros in the holes), and where data and holes begin.
struct SparseFile {
  struct Region {
    uint64_t start, end;
  };
  std::string bytes;
  std::vector<Region> data;
  uint64_t read_in_holes = 0;  // bytes the search read that lie in no region

  uint64_t data_or_hole(uint64_t at, bool hole) const {
    for (const Region& r : data) {
      if (at < r.start) return hole ? at : r.start;
      if (at < r.end) return hole ? r.end : at;
    }
    return hole ? std::max<uint64_t>(at, bytes.size()) : bytes.size();
  }
  uint64_t search() {
    read_in_holes = 0;
    return search_signature(
        bytes.size(), "ZTQDK",
        [&](uint64_t offset, uint8_t* out, uint32_t count) {
          std::memcpy(out, bytes.data() + offset, count);
          for (uint64_t at = offset; at < offset + count;) {
            uint64_t next = std::min<uint64_t>(data_or_hole(at, true), offset + count);
            if (next == at) {  // in a hole
              next = std::min<uint64_t>(data_or_hole(at, false), offset + count);
              read_in_holes += next - at;
            }
            at = next;
          }
          return true;
        },
        [&](uint64_t at, bool hole) { return data_or_hole(at, hole); });
  }
};

// Candidate blocks in the data of sparse files of every shape: the search that skips the holes
// picks the same one as the search one chunk at a time over all the bytes.
TEST(LocateBlock, SkipsHolesAndPicksTheSameBlockAsTheSearchOneChunkAtATime) {
  std::mt19937 random(11);
  for (int round = 0; round < 60; ++round) {
    SparseFile f;
    const uint64_t size = 1024 + random() % (40u << 20);
    f.bytes.assign(size, '\0');
    for (uint64_t at = random() % 3 == 0 ? 0 : random() % (size / 2); at < size;) {
      uint64_t end = std::min<uint64_t>(size, at + 1 + random() % (round % 2 ? 4096 : 3u << 20));
      f.data.push_back({at, end});
      std::fill(f.bytes.begin() + static_cast<long>(at), f.bytes.begin() + static_cast<long>(end), 'x');
      for (int n = random() % 4; n > 0; --n) {  // candidates anywhere in the data, also at its edges
        uint64_t room = end - at;
        if (room < 5) break;
        uint64_t sig = n == 1 ? end - 5 : n == 2 ? at : at + random() % (room - 4);
        f.bytes.replace(sig, 5, "ZTQDK");
      }
      at = end + 1 + random() % (round % 3 ? (16u << 20) : 4096);
    }
    EXPECT_EQ(f.search(), chunk_by_chunk(f.bytes)) << "round " << round << ", size " << size;
  }
}

TEST(LocateBlock, ReadsNothingOfALargeHole) {
  SparseFile f;
  f.bytes.assign(64u << 20, '\0');
  f.data = {{0, 65536}, {60u << 20, (60u << 20) + 65536}};
  for (const SparseFile::Region& r : f.data) f.bytes.replace(r.start, r.end - r.start, std::string(r.end - r.start, 'x'));
  f.bytes.replace(4000, 5, "ZTQDK");
  EXPECT_EQ(f.search(), 4000u);
  EXPECT_LT(f.read_in_holes, 1u << 20) << "of a 64 MB file with 128 KB of data";
}

// Through DOS on a sparse file of the host's own: the block nearest the end, as ever.
TEST(LocateBlock, FindsTheBlockOfASparseProgramFile) {
  Rig rig;
  const uint32_t near_end = (48u << 20) - 3 * kChunk - 2;  // across a chunk boundary
  {
    std::ofstream out(rig.folder.at("SPARSE.EXE"), std::ios::binary);
    out << block_bytes(marked_block('1'));
    out.seekp(20u << 20);
    out << block_bytes(marked_block('2'));
  }
  std::filesystem::resize_file(rig.folder.at("SPARSE.EXE"), 48u << 20);
  rig.inside([&](Dkcfg& d) { EXPECT_EQ(locate_block(d, "SPARSE.EXE"), 20u << 20); });
  {
    std::fstream out(rig.folder.at("SPARSE.EXE"), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(near_end);
    out << block_bytes(marked_block('3'));
  }
  ConfigBlock work{};
  rig.inside([&](Dkcfg& d) {
    EXPECT_EQ(locate_block(d, "SPARSE.EXE"), near_end);
    work = d.work();
  });
  EXPECT_EQ(work, marked_block('3'));
}

TEST(LocateBlock, ReadsTheBlockIntoTheWorkBlock) {
  // With all of memory the search reads into the program's own memory above its data; on a
  // machine too small for that it reads through the transfer area: the same answer either way.
  for (uint16_t memory_kb : {640, 96}) {
    SCOPED_TRACE(memory_kb);
    pc::MachineConfig config;
    config.memory_kb = memory_kb;
    Rig rig(config);
    ConfigBlock block = marked_block('7');
    // The block sits near the front of 200000 bytes, so the search has to work back through nearly
    // the whole file before it meets the signature.
    rig.folder.put("PROG.EXE", program_file(200000, 4000, block));
    rig.inside([&](Dkcfg& d) {
      EXPECT_EQ(locate_block(d, "PROG.EXE"), 4000u);
      // Finding the block also loads it: the mark '7' shows that the bytes came from the file and
      // not from the defaults the context started with.
      EXPECT_EQ(d.work(), block);
    });
  }
}

struct ReadFailure {
  const char* what;
  const char* name;
  char faulty_drive;
  pc::DriveFault fault;
  std::string first_line;
};

class LocateBlockFailure : public ::testing::TestWithParam<ReadFailure> {};

TEST_P(LocateBlockFailure, ShowsTheErrorScreenThenAClearedScreen) {
  Rig rig;
  rig.folder.put("PROG.EXE", program_file(9000, 4000, organizer_block()));
  const ReadFailure& f = GetParam();
  rig.pc.set_fault(f.faulty_drive, f.fault);
  std::string shown;
  // Queued ahead of the Enter key, so row 1 is captured while the error screen is waiting; the key
  // then dismisses it. The other way round, the screen would be gone before it was read.
  rig.pc.action([&] { shown = rig.row(1); });
  rig.pc.key(pc::keys::kEnter);
  uint64_t found = 1;
  rig.inside([&](Dkcfg& d) { found = locate_block(d, f.name); });
  EXPECT_EQ(found, 0u);
  // Only the start is compared, because a row comes back as all 80 columns.
  EXPECT_EQ(shown.substr(0, f.first_line.size()), f.first_line);
  EXPECT_EQ(rig.row(1), std::string(80, ' '));
  EXPECT_EQ(rig.err(), "");  // the screen was the report
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LocateBlockFailure,
    ::testing::Values(
        ReadFailure{"not ready, drive named", "A:DK.EXE", 'A', pc::DriveFault::not_ready, "Disk drive A is not ready."},
        ReadFailure{"not ready", "PROG.EXE", 'C', pc::DriveFault::not_ready, "Disk drive C is not ready."},
        ReadFailure{"read fault", "PROG.EXE", 'C', pc::DriveFault::read_fault, "The diskette in drive C is bad."}),
    test_support::named_by(&ReadFailure::what));

// --- write_block ----------------------------------------------------------------------------

struct WriteFailure {
  // One way for a save to fail. The arrange step runs after PROG.EXE has been written and before
  // the program starts, so it can also change the file itself.
  const char* what;
  std::function<void(Rig&)> arrange;
  const char* name;
  std::string first_line;
};

class WriteBlockFailure : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(WriteBlockFailure, ShowsItsScreenAndLeavesTheFileAlone) {
  Rig rig;
  // Kept for the comparison at the end, which needs the exact bytes from before the attempt.
  std::string file = program_file(9000, 4000, organizer_block());
  rig.folder.put("PROG.EXE", file);
  GetParam().arrange(rig);
  std::string shown, under;
  rig.pc.action([&] { shown = rig.row(1); });
  rig.pc.key(pc::keys::kEnter);
  int result = 1;
  rig.inside([&](Dkcfg& d) {
    // The work block differs from the one in the file, so a write that got through, even in part
    // up to the mark, would show in the final comparison.
    d.work() = marked_block('9');
    result = write_block(d, GetParam().name, 4000);
    // Taken inside the running program straight after write_block returns, so it shows what that
    // call left on the screen.
    under = rig.row(1);
  });
  EXPECT_EQ(result, 0) << GetParam().what;
  EXPECT_EQ(shown.substr(0, GetParam().first_line.size()), GetParam().first_line) << GetParam().what;
  EXPECT_EQ(under, std::string(80, ' ')) << "the screen is put back";
  EXPECT_EQ(rig.folder.get("PROG.EXE"), file) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WriteBlockFailure,
    ::testing::Values(WriteFailure{"write-protected",
                                   [](Rig& r) { r.pc.set_fault('C', pc::DriveFault::write_protected); }, "PROG.EXE",
                                   "The diskette in drive C is write protected."},
                      WriteFailure{"write-protected, drive named",
                                   [](Rig& r) {
                                     r.pc.map_drive('B', r.folder.root());
                                     r.pc.set_fault('B', pc::DriveFault::write_protected);
                                   },
                                   "B:PROG.EXE", "The diskette in drive B is write protected."},
                      WriteFailure{"short write", [](Rig& r) { r.pc.set_fault('C', pc::DriveFault::disk_full); },
                                   "PROG.EXE", "The diskette in drive C is full."},
                      WriteFailure{"write fault", [](Rig& r) { r.pc.set_fault('C', pc::DriveFault::write_fault); },
                                   "PROG.EXE", "The diskette in drive C is bad."},
                      WriteFailure{"not ready", [](Rig& r) { r.pc.set_fault('C', pc::DriveFault::not_ready); },
                                   "PROG.EXE", "Disk drive C is not ready."},
                      WriteFailure{"file gone", [](Rig&) {}, "GONE.EXE",
                                   "An error occurred while trying to write to device GONE.EXE."},
                      WriteFailure{"read-only file",
                                   [](Rig& r) {
                                     std::filesystem::permissions(r.folder.at("PROG.EXE"),
                                                                  std::filesystem::perms::owner_read);
                                   },
                                   "PROG.EXE", "An error occurred while trying to write to device PROG.EXE."}),
    test_support::named_by(&WriteFailure::what));

TEST(WriteBlock, ChangesOnlyTheBlock) {
  Rig rig;
  std::string file = program_file(9000, 4000, organizer_block());
  rig.folder.put("PROG.EXE", file);
  int result = 0;
  rig.inside([&](Dkcfg& d) {
    d.work() = marked_block('9');
    result = write_block(d, "PROG.EXE", 4000);
  });
  EXPECT_EQ(result, 1);
  // The expected file is built by replacing exactly kBlockSize bytes at 4000, so a changed byte on
  // either side of the block or a changed length fails the test.
  EXPECT_EQ(rig.folder.get("PROG.EXE"), file.replace(4000, kBlockSize, block_bytes(marked_block('9'))));
}

// A program file that runs, as dkcfg's own does while it configures itself: a copy of
// /bin/sleep, started from `path`, stopped by its process number at the end.
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& path) {
    pid_ = fork();
    if (pid_ == 0) {
      execl(path.c_str(), path.c_str(), "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Running once the process's program is the file; the test must not open the file for
    // writing meanwhile, or the start fails.
    std::error_code ignored;
    const std::string exe = "/proc/" + std::to_string(pid_) + "/exe";
    for (int i = 0; i < 500 && std::filesystem::read_symlink(exe, ignored) != path; ++i) usleep(10000);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int save_block(Rig& rig, const char* name, char mark) {
  int result = 0;
  rig.inside([&](Dkcfg& d) {
    d.work() = marked_block(static_cast<uint8_t>(mark));
    result = write_block(d, name, 2000);
  });
  return result;
}

// A running program cannot be opened for writing on Linux: a patched copy replaces it, with
// its mode, and the running program goes on undisturbed. Copies that earlier runs killed part
// way left behind go first, however many, whatever their mode and whatever process has their
// number now; what only looks like one (a link, a folder, a file with a second name, another
// user's file) stays, and none of it stands in the way.
TEST(WriteBlock, PatchesARunningProgram) {
  Rig rig;
  namespace fs = std::filesystem;
  fs::create_directory(rig.folder.at("real"));
  const std::string program = rig.folder.at("real/PROG");
  fs::copy_file("/bin/sleep", program);
  fs::create_symlink("real/PROG", rig.folder.at("PROG"));  // saved through the link
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  for (int n = 0; n < 16; ++n) rig.folder.put("real/.PROG.patch" + std::to_string(n), "stale");
  for (const std::string& leftover : {".PROG.dkcfg-" + std::to_string(ended), ".PROG.dkcfg-" + std::to_string(getppid()),
                                      std::string(".PROG.dkcfg-aB3xY9")}) {
    rig.folder.put("real/" + leftover, "stale");
    fs::permissions(rig.folder.at("real/" + leftover), leftover.ends_with("Y9") ? fs::perms::none : fs::perms::owner_read);
  }
  rig.folder.put("real/keep", "the user's");
  fs::create_symlink("keep", rig.folder.at("real/.PROG.dkcfg-link"));
  fs::create_directory(rig.folder.at("real/.PROG.dkcfg-folder"));
  fs::create_hard_link(rig.folder.at("real/keep"), rig.folder.at("real/.PROG.dkcfg-second"));
  std::vector<std::string> kept = {".PROG.dkcfg-folder", ".PROG.dkcfg-link", ".PROG.dkcfg-second", "PROG", "keep"};
  if (geteuid() == 0) {  // only root can give a file away
    rig.folder.put("real/.PROG.dkcfg-theirs", "another user's");
    ASSERT_EQ(chown(rig.folder.at("real/.PROG.dkcfg-theirs").c_str(), 4321, 4321), 0);
    kept.insert(kept.begin() + 3, ".PROG.dkcfg-theirs");
  }
  std::string before = rig.folder.get("real/PROG");
  auto mode = fs::status(program).permissions();
  {
    RunningProgram running(program);
    EXPECT_EQ(save_block(rig, "PROG", '5'), 1);
  }
  EXPECT_TRUE(fs::is_symlink(rig.folder.at("PROG")));
  EXPECT_EQ(rig.folder.get("real/PROG"), before.replace(2000, kBlockSize, block_bytes(marked_block('5'))));
  EXPECT_EQ(fs::status(program).permissions(), mode);
  EXPECT_EQ(rig.folder.get("real/keep"), "the user's");
  EXPECT_EQ(names_in(rig.folder.at("real")), kept);
}

// While another run writes a copy beside the program (it holds the folder), no leftover is
// taken away, and the save goes on beside it.
TEST(WriteBlock, LeavesTheCopiesAloneWhileAnotherRunWritesOne) {
  Rig rig;
  const std::string program = rig.folder.at("PROG");
  std::filesystem::copy_file("/bin/sleep", program);
  rig.folder.put(".PROG.dkcfg-Q1w2E3", "being written");
  int held = open(rig.folder.root().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  std::string before = rig.folder.get("PROG");
  {
    RunningProgram running(program);
    EXPECT_EQ(save_block(rig, "PROG", '6'), 1);
  }
  close(held);
  EXPECT_EQ(rig.folder.get("PROG"), before.replace(2000, kBlockSize, block_bytes(marked_block('6'))));
  EXPECT_EQ(names_in(rig.folder.root()), (std::vector<std::string>{".PROG.dkcfg-Q1w2E3", "PROG"}));
}

// A program file of 5 GB (a sparse one, so only the marks take disk): the block near its end,
// past DOS's 4 GB, is found rather than an older one within the first 4 GB, and the save
// changes its 365 bytes and nothing else.
TEST(LocateBlock, FindsAndSavesTheBlockOfAProgramFileOfFiveGigabytes) {
  Rig rig;
  // The block starts at 5368704120. Cut to 32 bits that would be 1073736824, so an offset must
  // stay 64 bits wide all the way from the search to the save.
  const uint64_t size = 5ull << 30, at = size - 5000, older = 3ull << 30;
  const std::string path = rig.folder.at("BIG.EXE").string();
  struct Mark {
    uint64_t at;
    std::string bytes;
  };
  // The marks surround the places a wrong offset could hit. "across 4 GB" starts four bytes before
  // the 4 GB line and runs over it, "after" follows the block directly, and "tail" fills the last
  // four bytes, which gives the file its full size.
  const std::vector<Mark> marks = {
      {0, "MZ head"},     {older, block_bytes(marked_block('3'))}, {0xFFFFFFFFull - 3, "across 4 GB"},
      {at - 7, "before"}, {at, block_bytes(organizer_block())},    {at + kBlockSize, "after"},
      {size - 4, "tail"},
  };
  {
    // Seeking past the end and writing leaves a hole that reads as zeros. The enclosing braces
    // close the stream, so everything is in the file before the configurator opens it.
    std::ofstream out(path, std::ios::binary);
    for (const Mark& k : marks) {
      out.seekp(static_cast<std::streamoff>(k.at));
      out << k.bytes;
    }
  }
  // Reads only the few bytes asked for, since loading the whole file would take 5 GB of memory.
  auto bytes_at = [&](uint64_t from, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string out(n, '\0');
    in.seekg(static_cast<std::streamoff>(from));
    in.read(out.data(), static_cast<std::streamsize>(n));
    return out;
  };
  uint64_t found = 0;
  ConfigBlock work{};
  int saved = 0;
  rig.inside([&](Dkcfg& d) {
    found = locate_block(d, "BIG.EXE");
    // The loaded block is copied out before the next line overwrites it with the one to save.
    work = d.work();
    d.work() = marked_block('9');
    saved = write_block(d, "BIG.EXE", found);
  });
  EXPECT_EQ(found, at);
  EXPECT_EQ(block_bytes(work), block_bytes(organizer_block()));
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(std::filesystem::file_size(path), size);
  EXPECT_EQ(bytes_at(at, kBlockSize), block_bytes(marked_block('9')));
  for (const Mark& k : marks) {
    // The block's own mark is skipped, as it now holds the saved bytes checked above; the older
    // block is still compared.
    if (k.at == at) continue;
    EXPECT_EQ(bytes_at(k.at, k.bytes.size()), k.bytes) << "at " << k.at;
  }
  // Between the marks the file is still all zeros, in the pieces around the block and the line.
  const uint64_t zeros[] = {4096, 0xFFFFFFFFull - 4096 - 3, 0xFFFFFFFFull + 8, at - 4096 - 7, at + kBlockSize + 5};
  for (uint64_t from : zeros) EXPECT_EQ(bytes_at(from, 4096), std::string(4096, '\0')) << "at " << from;
}

}  // namespace
}  // namespace dkcfg::testing
