// Drive failures as DOS meets them: every injected fault with each answer of the program's own
// critical-error handler (interrupt 24h), a handler that goes straight back to the program's
// call, real host errors, and the one table of host errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/calls/dos_calls.h"
#include "pc/dos/files/dos_files.h"
#include "pc/headless/headless_pc.h"
#include "pc/dos/files/host_errors.h"
#include "tests/support/test_folder.h"

namespace pc {
namespace {

using headless::HeadlessPc;
using test_support::TestFolder;

constexpr uint8_t kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3;

// What interrupt 24h was told.
struct Raised {
  uint8_t ah, al;
  uint16_t di;
};

struct Machine24 {
  TestFolder folder;
  HeadlessPc pc;
  Machine& m = pc.machine();
  std::vector<Raised> raised;
  std::function<uint8_t()> answer = [] { return kFail; };

  Machine24() {
    pc.map_drive('C', folder.root());
    folder.put("F.TXT", "file");
    FarPtr handler = m.install_entry({0x6000, 0x0000}, [this](Machine&, Regs& r, FarPtr) {
      raised.push_back({r.ah(), r.al(), r.di});
      r.set_al(answer());
    });
    dos_set_vector(m, 0x24, handler);
  }
};

enum class Op { open, create, read, write, remove, rename, mkdir };

DosResult run_op(Machine24& t, Op op, uint16_t h) {
  Machine& m = t.m;
  switch (op) {
    case Op::open: return dos_open(m, "F.TXT", 0);
    case Op::create: return dos_create(m, "NEW.TXT");
    case Op::read: {
      char b[4];
      return dos_read(m, h, b, 4);
    }
    case Op::write: return dos_write(m, h, "DATA", 4);
    case Op::remove: return dos_delete(m, "F.TXT");
    case Op::rename: return dos_rename(m, "F.TXT", "G.TXT");
    case Op::mkdir: return dos_make_directory(m, "DIR");
  }
  return {};
}

TEST(CriticalErrors, EveryFaultWithEveryAnswer) {
  struct Case {
    DriveFault fault;
    Op op;
    uint8_t answer;
    uint8_t code;     // DI; FFh: no critical error
    uint8_t area;     // AH bits 1-2: 2 directory, 3 data
    bool write;       // AH bit 0
    bool ok;          // the call's carry clear
    uint16_t ax;      // error code, or bytes moved
  } cases[] = {
      {DriveFault::not_ready, Op::open, kFail, 0x02, 2, false, false, 21},
      {DriveFault::not_ready, Op::open, kIgnore, 0x02, 2, false, false, 21},  // ignore is no answer here
      {DriveFault::not_ready, Op::read, kFail, 0x02, 3, false, false, 21},
      {DriveFault::not_ready, Op::read, kIgnore, 0x02, 3, false, true, 0},
      {DriveFault::not_ready, Op::write, kFail, 0x02, 3, true, false, 21},
      {DriveFault::write_protected, Op::create, kFail, 0x00, 2, true, false, 19},
      {DriveFault::write_protected, Op::write, kFail, 0x00, 3, true, false, 19},
      {DriveFault::write_protected, Op::write, kIgnore, 0x00, 3, true, true, 0},
      {DriveFault::write_protected, Op::remove, kFail, 0x00, 2, true, false, 19},
      {DriveFault::write_protected, Op::rename, kFail, 0x00, 2, true, false, 19},
      {DriveFault::write_protected, Op::mkdir, kFail, 0x00, 2, true, false, 19},
      {DriveFault::write_protected, Op::open, kFail, 0xFF, 0, false, true, 6},   // reading is fine
      {DriveFault::write_protected, Op::read, kFail, 0xFF, 0, false, true, 4},
      {DriveFault::read_fault, Op::read, kFail, 0x0B, 3, false, false, 30},
      {DriveFault::read_fault, Op::read, kIgnore, 0x0B, 3, false, true, 0},
      {DriveFault::read_fault, Op::write, kFail, 0xFF, 0, false, true, 4},
      {DriveFault::write_fault, Op::write, kFail, 0x0A, 3, true, false, 29},
      {DriveFault::write_fault, Op::write, kIgnore, 0x0A, 3, true, true, 0},
      {DriveFault::write_fault, Op::read, kFail, 0xFF, 0, false, true, 4},
      {DriveFault::disk_full, Op::write, kFail, 0xFF, 0, false, true, 0},       // just short
      {DriveFault::disk_full, Op::create, kFail, 0xFF, 0, false, true, 6},
  };
  for (const Case& k : cases) {
    Machine24 t;
    uint16_t h = dos_open(t.m, "F.TXT", 2).value;
    t.pc.set_fault('C', k.fault);
    t.answer = [&] { return k.answer; };
    DosResult r = run_op(t, k.op, h);
    std::string what = "fault " + std::to_string(int(k.fault)) + " op " + std::to_string(int(k.op)) + " answer " +
                       std::to_string(k.answer);
    EXPECT_EQ(r.ok, k.ok) << what;
    EXPECT_EQ(r.value, k.ax) << what;
    if (k.code == 0xFF) {
      EXPECT_TRUE(t.raised.empty()) << what;
      continue;
    }
    ASSERT_EQ(t.raised.size(), 1u) << what;
    const Raised& e = t.raised[0];
    EXPECT_EQ(e.di, k.code) << what;
    EXPECT_EQ(e.al, 2) << what;  // drive C
    EXPECT_EQ(e.ah & 0x80, 0) << what;  // a disk
    EXPECT_EQ((e.ah >> 1) & 3, k.area) << what;
    EXPECT_EQ(e.ah & 1, k.write ? 1 : 0) << what;
    EXPECT_EQ((e.ah & 0x18), 0x18) << what;  // fail and retry are allowed answers
    EXPECT_EQ((e.ah & 0x20) != 0, k.area == 3) << what;  // ignore only while moving data
  }
}

TEST(CriticalErrors, NothingChangesOnAFailedWrite) {
  Machine24 t;
  uint16_t h = dos_open(t.m, "F.TXT", 2).value;
  for (DriveFault f :
       {DriveFault::write_protected, DriveFault::write_fault, DriveFault::disk_full, DriveFault::not_ready}) {
    t.pc.set_fault('C', f);
    EXPECT_FALSE(dos_write(t.m, h, "XXXX", 4).value == 4) << int(f);
    // A full disk still takes new and emptied files; a write fault strikes file data only.
    if (f == DriveFault::disk_full || f == DriveFault::write_fault) continue;
    EXPECT_FALSE(dos_create(t.m, "F.TXT").ok) << int(f);
    EXPECT_FALSE(dos_delete(t.m, "F.TXT").ok) << int(f);
  }
  EXPECT_EQ(t.folder.get("F.TXT"), "file");
}

TEST(CriticalErrors, RetryRunsTheOperationAgain) {
  Machine24 t;
  t.pc.set_fault('C', DriveFault::not_ready);
  t.answer = [&] {
    t.pc.set_fault('C', DriveFault::none);  // the user closed the drive door
    return kRetry;
  };
  DosResult r = dos_open(t.m, "F.TXT", 0);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(t.raised.size(), 1u);
  // A handler that keeps answering retry is asked each time.
  t.raised.clear();
  t.pc.set_fault('C', DriveFault::read_fault);
  int asked = 0;
  t.answer = [&] { return ++asked < 3 ? kRetry : kFail; };
  char b[4];
  EXPECT_EQ(dos_read(t.m, r.value, b, 4).value, 30);
  EXPECT_EQ(t.raised.size(), 3u);
}

TEST(CriticalErrors, AbortEndsTheProgram) {
  Machine24 t;
  t.pc.set_fault('C', DriveFault::not_ready);
  t.answer = [] { return kAbort; };
  bool went_on = false;
  t.pc.run([&](Machine& m) {
    // The program's own handler, installed while it runs.
    dos_set_vector(m, 0x24, {0x6000, 0x0000});
    dos_open(m, "F.TXT", 0);
    went_on = true;
    return 9;
  });
  EXPECT_FALSE(went_on);
  EXPECT_EQ(t.raised.size(), 1u);
}

TEST(CriticalErrors, AHandlerThatGoesBackToTheProgramsCall) {
  // The configurator's handler: note the error word, then return to the instruction after the
  // program's DOS call with the program's registers and AL = FFh.
  Machine24 t;
  uint16_t word = 0;
  FarPtr handler = t.m.install_entry({0x6000, 0x0010}, [&](Machine& m, Regs& r, FarPtr) {
    word = static_cast<uint16_t>((r.ah() & 0x80 ? 0 : 0x100) | (r.di & 0xFF));
    critical_return_to_program(m);
  });
  dos_set_vector(t.m, 0x24, handler);
  TestFolder a;
  t.pc.map_drive('A', a.root());
  t.pc.set_fault('A', DriveFault::not_ready);
  FarPtr name = t.m.near_alloc(16);
  t.m.mem().copy_in(name, "A:DK.EXE", 9);
  Regs r;
  r.ax = 0x3D02;
  r.bx = 0x1234;
  r.ds = name.seg;
  r.dx = name.off;
  t.m.int86(0x21, r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 0x3DFF);
  EXPECT_EQ(r.bx, 0x1234);
  EXPECT_EQ(r.dx, name.off);
  EXPECT_EQ(word, 0x0102);
  // A write-protected diskette, met by the write of a file opened before.
  t.pc.set_fault('A', DriveFault::none);
  uint16_t h = dos_create(t.m, "A:DK.EXE").value;
  t.pc.set_fault('A', DriveFault::write_protected);
  Regs w;
  w.ax = 0x4000;
  w.bx = h;
  w.cx = 4;
  w.ds = name.seg;
  w.dx = name.off;
  t.m.int86(0x21, w);
  EXPECT_TRUE(w.carry());
  EXPECT_EQ(w.ax, 0x40FF);
  EXPECT_EQ(w.cx, 4);
  EXPECT_EQ(word, 0x0100);
}

// A handler may close the very handle whose read or write failed, or close it and open another
// file, which gets the same handle: the call goes on with the file it began with, and the file is
// closed once the call is over.
TEST(CriticalErrors, AHandlerThatClosesOrReusesTheHandleOfTheCall) {
  for (bool reuse : {false, true}) {
    for (Op op : {Op::read, Op::write}) {
      SCOPED_TRACE(std::string(reuse ? "reused" : "closed") + (op == Op::read ? " in a read" : " in a write"));
      Machine24 t;
      t.folder.put("G.TXT", "other");
      uint16_t h = dos_open(t.m, "F.TXT", 2).value;
      DosResult closed{}, reopened{};
      t.answer = [&] {
        closed = dos_close(t.m, h);
        if (reuse) reopened = dos_open(t.m, "G.TXT", 0);
        t.pc.set_fault('C', DriveFault::none);
        return kRetry;
      };
      t.pc.set_fault('C', op == Op::read ? DriveFault::read_fault : DriveFault::write_fault);
      char b[8] = {};
      DosResult r = op == Op::read ? dos_read(t.m, h, b, 4) : dos_write(t.m, h, "DATA", 4);
      EXPECT_TRUE(closed.ok);
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(r.value, 4);
      if (op == Op::read) {
        EXPECT_STREQ(b, "file");
      }
      EXPECT_EQ(t.folder.get("F.TXT"), op == Op::read ? "file" : "DATA") << "the write reached the file at once";
      if (reuse) {
        EXPECT_EQ(reopened.value, h);
        EXPECT_EQ(dos_read(t.m, h, b, 5).value, 5);
        EXPECT_STREQ(b, "other") << "the handle is the new file's after the call";
      } else {
        EXPECT_EQ(dos_read(t.m, h, b, 4).value, 6) << "the handle is closed: invalid handle";
      }
    }
  }
}

TEST(CriticalErrors, FileControlBlocksFailAsDosReportsThem) {
  Machine24 t;
  t.folder.put("DOC.QTA", std::string(100, 'q'));
  FarPtr f = t.m.near_alloc(37);
  t.m.mem().copy_in(f.plus(1), "DOC     QTA", 11);
  t.pc.set_fault('C', DriveFault::not_ready);
  EXPECT_EQ(dos_fcb_open(t.m, f), 0xFF);
  ASSERT_EQ(t.raised.size(), 1u);
  EXPECT_EQ(t.raised[0].di, 0x02);
  t.pc.set_fault('C', DriveFault::read_fault);
  ASSERT_EQ(dos_fcb_open(t.m, f), 0);
  t.m.mem().write16(f.plus(0x0E), 1);
  dos_set_dta(t.m, t.m.near_alloc(100));
  FcbRead r = dos_fcb_random_block_read(t.m, f, 100);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(t.raised.back().di, 0x0B);
  t.pc.set_fault('C', DriveFault::disk_full);
  EXPECT_EQ(dos_fcb_random_block_write(t.m, f, 10).status, 1);
}

TEST(CriticalErrors, DrivesWithoutAFolderAreNotReady) {
  Machine24 t;
  TestFolder gone;
  gone.put("PLAIN", "a file, not a folder");
  // D: has no folder; B:'s folder is not there (no diskette), later a file stands in its place.
  t.pc.map_drive('B', gone.root() + "/missing");
  using Call = DosResult (*)(Machine&, const char*);
  const struct {
    const char* path;
    Call call;
  } cases[] = {
      {"D:\\F.TXT", [](Machine& m, const char* p) { return dos_open(m, p, 0); }},
      {"B:F.TXT", [](Machine& m, const char* p) { return dos_open(m, p, 0); }},
      {"B:\\SUB\\F.TXT", [](Machine& m, const char* p) { return dos_open(m, p, 0); }},
      {"B:NEW.TXT", [](Machine& m, const char* p) { return dos_create(m, p); }},
      {"B:\\", [](Machine& m, const char* p) { return dos_change_directory(m, p); }},
  };
  for (const char* folder : {"/missing", "/PLAIN"}) {
    t.pc.map_drive('B', gone.root() + folder);
    for (const auto& c : cases) {
      t.raised.clear();
      DosResult r = c.call(t.m, c.path);
      EXPECT_EQ(r.value, 21) << c.path << " on " << folder;
      ASSERT_EQ(t.raised.size(), 1u) << c.path << " on " << folder;
      EXPECT_EQ(t.raised[0].di, 0x02) << c.path << " on " << folder;
      EXPECT_EQ(t.raised[0].al, c.path[0] - 'A') << c.path << " on " << folder;
    }
  }
  t.raised.clear();
  EXPECT_EQ(dos_open(t.m, "F:\\F.TXT", 0).value, 3);  // beyond the last drive: no critical error
  EXPECT_TRUE(t.raised.empty());
  // Devices need no disk.
  t.pc.set_fault('C', DriveFault::not_ready);
  EXPECT_TRUE(dos_open(t.m, "NUL", 1).ok);
  EXPECT_TRUE(dos_open(t.m, "D:PRN", 1).ok);
}

TEST(HostErrors, TheOneTable) {
  struct Case {
    int host;
    HostAccess access;
    bool on_path;
    uint16_t code;
    uint8_t critical;
    bool short_write;
  } cases[] = {
      {ENOENT, HostAccess::lookup, false, 2, kNoCritical, false},
      {ENOENT, HostAccess::lookup, true, 3, kNoCritical, false},
      {ENOTDIR, HostAccess::lookup, false, 3, kNoCritical, false},
      {EACCES, HostAccess::change, false, 5, kNoCritical, false},
      {EPERM, HostAccess::write, false, 5, kNoCritical, false},
      {ETXTBSY, HostAccess::lookup, false, 5, kNoCritical, false},
      {EISDIR, HostAccess::lookup, false, 5, kNoCritical, false},
      {EMFILE, HostAccess::lookup, false, 4, kNoCritical, false},
      {EBADF, HostAccess::read, false, 6, kNoCritical, false},
      {EEXIST, HostAccess::change, false, 80, kNoCritical, false},
      {EXDEV, HostAccess::change, false, 17, kNoCritical, false},
      {EROFS, HostAccess::change, false, 19, 0x00, false},
      {EROFS, HostAccess::write, false, 19, 0x00, false},
      {EIO, HostAccess::read, false, 30, 0x0B, false},
      {EIO, HostAccess::lookup, false, 30, 0x0B, false},
      {EIO, HostAccess::write, false, 29, 0x0A, false},
      {ENXIO, HostAccess::read, false, 21, 0x02, false},
      {ENOMEDIUM, HostAccess::lookup, true, 21, 0x02, false},
      {ENODEV, HostAccess::write, false, 21, 0x02, false},
      {ENOSPC, HostAccess::write, false, 0, kNoCritical, true},
      {ENOSPC, HostAccess::change, false, 5, kNoCritical, false},  // a directory that is full
      {EDQUOT, HostAccess::write, false, 0, kNoCritical, true},
      {EOVERFLOW, HostAccess::read, false, 31, kNoCritical, false},  // not in the table
  };
  for (const Case& k : cases) {
    DosError e = dos_error_for(k.host, k.access, k.on_path);
    EXPECT_EQ(e.code, k.code) << k.host;
    EXPECT_EQ(e.critical, k.critical) << k.host;
    EXPECT_EQ(e.short_write, k.short_write) << k.host;
  }
}

TEST(HostErrors, AFolderWithoutWritePermission) {
  Machine24 t;
  t.folder.put("LOCKED/IN.TXT", "in");
  std::filesystem::permissions(t.folder.at("LOCKED"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (std::ofstream(t.folder.at("LOCKED/PROBE"))) GTEST_SKIP() << "the host lets this user write anywhere";
  EXPECT_EQ(dos_create(t.m, "LOCKED\\NEW.TXT").value, 5);
  EXPECT_EQ(dos_make_directory(t.m, "LOCKED\\SUB").value, 5);
  EXPECT_TRUE(dos_open(t.m, "LOCKED\\IN.TXT", 0).ok);
  EXPECT_TRUE(t.raised.empty());
}

}  // namespace
}  // namespace pc
