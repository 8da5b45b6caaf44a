// File control blocks: opening and creating in the drive's current directory, random block
// reads across record sizes and the end of a file (the viewer's pattern: records of one byte,
// 10240 at a time), the transfer area's segment, sequential and random records, and parsing
// names into blocks as DOS fills a program's prefix.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/calls/dos_calls.h"
#include "pc/dos/files/dos_files.h"
#include "pc/headless/headless_pc.h"
#include "pc/dos/installed_dos.h"
#include "tests/support/test_folder.h"

namespace pc {
namespace {

using headless::HeadlessPc;
using test_support::TestFolder;

constexpr uint16_t kRecordSize = 0x0E, kFileSize = 0x10, kDate = 0x14, kCurrentBlock = 0x0C, kCurrentRecord = 0x20,
                   kRandom = 0x21;

struct DriveC {
  TestFolder folder;
  HeadlessPc pc;
  Machine& m = pc.machine();
  DriveC() { pc.map_drive('C', folder.root()); }

  // A block for "NAME.EXT" given as the 11 blank-padded bytes.
  FarPtr block(const char* name11, uint8_t drive = 0) {
    FarPtr f = m.near_alloc(37);
    m.mem().write8(f, drive);
    m.mem().copy_in(f.plus(1), name11, 11);
    return f;
  }
  void set_record_size(FarPtr f, uint16_t size) { m.mem().write16(f.plus(kRecordSize), size); }
  void set_random(FarPtr f, uint32_t record) { m.mem().write32(f.plus(kRandom), record); }
  uint32_t random(FarPtr f) { return m.mem().read32(f.plus(kRandom)); }
};

std::string pattern_bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

TEST(DosFcb, OpenFillsTheBlock) {
  DriveC c;
  c.folder.put("SUB/TEL.DAT", std::string(300, 'x'));
  dos_files(c.m).drives()['C'].cwd = "SUB";
  FarPtr f = c.block("tel     dat");
  c.m.mem().write16(f.plus(kCurrentBlock), 7);
  ASSERT_EQ(dos_fcb_open(c.m, f), 0);
  EXPECT_EQ(c.m.mem().read8(f), 3);  // the current drive, C, filled in
  EXPECT_EQ(c.m.mem().read16(f.plus(kCurrentBlock)), 0);
  EXPECT_EQ(c.m.mem().read16(f.plus(kRecordSize)), 128);
  EXPECT_EQ(c.m.mem().read32(f.plus(kFileSize)), 300u);
  EXPECT_NE(c.m.mem().read16(f.plus(kDate)), 0);
  EXPECT_EQ(dos_fcb_close(c.m, f), 0);
  EXPECT_EQ(dos_fcb_close(c.m, f), 0xFF);  // closed already
  // Not there, a blank name, a drive DOS does not know, a name with a path in it: no file.
  for (const char* name : {"NONE    DAT", "           ", "..\\TEL  DAT"})
    EXPECT_EQ(dos_fcb_open(c.m, c.block(name)), 0xFF) << name;
  EXPECT_EQ(dos_fcb_open(c.m, c.block("TEL     DAT", 12)), 0xFF);
  // Wildcards open the first entry that matches.
  EXPECT_EQ(dos_fcb_open(c.m, c.block("T?L     ???")), 0);
}

// A block on the default drive finds the program's data folder, as a handle's name alone does;
// one that names its drive does not.
TEST(DosFcb, TheDataFolderAnswersBlocksOnTheDefaultDrive) {
  DriveC c;
  TestFolder data;
  data.put("DESK.CON", "contents");
  dos_files(c.m).set_data_folder(data.root());
  EXPECT_EQ(dos_fcb_open(c.m, c.block("DESK    CON")), 0);
  EXPECT_EQ(dos_fcb_open(c.m, c.block("DESK    CON", 3)), 0xFF);
}

TEST(DosFcb, TheViewersChunksOfOneByteRecords) {
  DriveC c;
  const std::string text = pattern_bytes(25000);
  c.folder.put("DOC.QTA", text);
  FarPtr f = c.block("DOC     QTA");
  ASSERT_EQ(dos_fcb_open(c.m, f), 0);
  c.set_record_size(f, 1);
  FarPtr chunk = c.m.near_alloc(10240);
  dos_set_dta(c.m, chunk);
  struct Load {
    uint32_t position;
    uint8_t status;
    uint16_t count;
  } loads[] = {{0, 0, 10240}, {10240, 0, 10240}, {20480, 1, 4520}, {25000, 1, 0}, {5000, 0, 10240}, {24999, 1, 1}};
  for (const Load& l : loads) {
    c.set_random(f, l.position);
    FcbRead r = dos_fcb_random_block_read(c.m, f, 10240);
    EXPECT_EQ(r.status, l.status) << l.position;
    ASSERT_EQ(r.count, l.count) << l.position;
    std::string got(r.count, '\0');
    c.m.mem().copy_out(got.data(), chunk, r.count);
    EXPECT_EQ(got, text.substr(l.position, l.count)) << l.position;
    EXPECT_EQ(c.random(f), l.position + l.count);  // the random record moves past what was read
  }
}

TEST(DosFcb, RandomBlockReadsAcrossRecordSizes) {
  DriveC c;
  const std::string text = pattern_bytes(1000);
  c.folder.put("R.DAT", text);
  FarPtr dta = c.m.near_alloc(2000);
  dos_set_dta(c.m, dta);
  struct Case {
    uint16_t size;
    uint32_t first;
    uint16_t records;
    uint8_t status;
    uint16_t count;
    uint32_t bytes;  // of the file that arrive; the rest of the last record is zeros
  } cases[] = {
      {128, 0, 3, 0, 3, 384}, {128, 6, 3, 3, 2, 232},  // 768..1000, then 24 zeros
      {100, 5, 5, 0, 5, 500}, {100, 8, 5, 1, 2, 200}, {10, 100, 1, 1, 0, 0},
      {1, 999, 1, 0, 1, 1},   {0, 7, 1, 3, 1, 104},    // size 0 counts as 128
  };
  for (const Case& k : cases) {
    FarPtr f = c.block("R       DAT");
    ASSERT_EQ(dos_fcb_open(c.m, f), 0);
    c.set_record_size(f, k.size);
    c.set_random(f, k.first);
    c.m.mem().fill(dta, 0xEE, 2000);
    FcbRead r = dos_fcb_random_block_read(c.m, f, k.records);
    EXPECT_EQ(r.status, k.status) << k.size << "@" << k.first;
    EXPECT_EQ(r.count, k.count) << k.size << "@" << k.first;
    uint16_t size = k.size ? k.size : 128;
    std::string got(k.count * size, '\0');
    c.m.mem().copy_out(got.data(), dta, got.size());
    std::string want = text.substr(k.first * size, k.bytes);
    want.resize(got.size(), '\0');
    EXPECT_EQ(got, want) << k.size << "@" << k.first;
    EXPECT_EQ(c.m.mem().read8(dta.plus(static_cast<uint16_t>(got.size()))), 0xEE) << "nothing beyond the records";
    EXPECT_EQ(c.m.mem().read16(f.plus(kCurrentBlock)) * 128 + c.m.mem().read8(f.plus(kCurrentRecord)),
              k.first + k.count);
    dos_fcb_close(c.m, f);
  }
}

TEST(DosFcb, TheRandomRecordHasFourBytesBelowRecordSize64) {
  DriveC c;
  c.folder.put("R.DAT", pattern_bytes(1000));
  FarPtr dta = c.m.near_alloc(256);
  dos_set_dta(c.m, dta);
  for (uint16_t size : {1, 63, 64, 128}) {
    FarPtr f = c.block("R       DAT");
    ASSERT_EQ(dos_fcb_open(c.m, f), 0);
    c.set_record_size(f, size);
    c.set_random(f, 0xAB000002);  // the high byte counts only for small records
    FcbRead r = dos_fcb_random_block_read(c.m, f, 1);
    if (size < 64) {
      EXPECT_EQ(r.status, 1) << size;  // far past the end
      EXPECT_EQ(c.random(f), 0xAB000002u) << size;
    } else {
      EXPECT_EQ(r.status, 0) << size;
      EXPECT_EQ(c.random(f), 0xAB000003u) << size;  // the fourth byte is left alone
    }
  }
}

TEST(DosFcb, ATransferThatWouldWrapItsSegmentIsRefused) {
  DriveC c;
  c.folder.put("R.DAT", pattern_bytes(9000));
  FarPtr f = c.block("R       DAT");
  ASSERT_EQ(dos_fcb_open(c.m, f), 0);
  c.set_record_size(f, 1);
  FarPtr dta{0x5000, 0xF000};
  c.m.mem().fill(dta, 0xEE, 0x1000);
  dos_set_dta(c.m, dta);
  FcbRead r = dos_fcb_random_block_read(c.m, f, 8192);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(c.m.mem().read8(dta), 0xEE);
  EXPECT_EQ(c.m.mem().read8({0x5000, 0}), 0);  // nothing wrapped round either
  EXPECT_EQ(dos_fcb_random_block_read(c.m, f, 4096).count, 4096);  // up to the end fits
}

TEST(DosFcb, SequentialAndRandomRecords) {
  DriveC c;
  FarPtr f = c.block("SEQ     DAT");
  ASSERT_EQ(dos_fcb_create(c.m, f), 0);
  FarPtr dta = c.m.near_alloc(128);
  dos_set_dta(c.m, dta);
  c.m.mem().write8(f.plus(kCurrentRecord), 0);
  for (char ch : {'A', 'B', 'C'}) {
    c.m.mem().fill(dta, static_cast<uint8_t>(ch), 128);
    EXPECT_EQ(dos_fcb_sequential_write(c.m, f), 0);
  }
  EXPECT_EQ(c.m.mem().read32(f.plus(kFileSize)), 384u);
  ASSERT_EQ(dos_fcb_close(c.m, f), 0);
  EXPECT_EQ(c.folder.get("SEQ.DAT"), std::string(128, 'A') + std::string(128, 'B') + std::string(128, 'C'));

  ASSERT_EQ(dos_fcb_open(c.m, f), 0);
  c.m.mem().write8(f.plus(kCurrentRecord), 1);
  EXPECT_EQ(dos_fcb_sequential_read(c.m, f), 0);
  EXPECT_EQ(c.m.mem().read8(dta), 'B');
  EXPECT_EQ(c.m.mem().read8(f.plus(kCurrentRecord)), 2);
  dos_fcb_set_random_record(c.m, f);
  EXPECT_EQ(c.random(f), 2u);
  EXPECT_EQ(dos_fcb_random_read(c.m, f), 0);
  EXPECT_EQ(c.m.mem().read8(dta), 'C');
  EXPECT_EQ(c.random(f), 2u);  // a single random record leaves the field
  c.set_random(f, 3);
  EXPECT_EQ(dos_fcb_random_read(c.m, f), 1);  // end of file
  c.m.mem().fill(dta, 'D', 128);
  EXPECT_EQ(dos_fcb_random_write(c.m, f), 0);
  EXPECT_EQ(dos_fcb_file_size(c.m, f), 0);
  EXPECT_EQ(c.random(f), 4u);
  // Writing no records sets the size to the random record.
  c.set_random(f, 1);
  EXPECT_EQ(dos_fcb_random_block_write(c.m, f, 0).status, 0);
  EXPECT_EQ(c.folder.get("SEQ.DAT"), std::string(128, 'A'));
  c.set_record_size(f, 100);
  EXPECT_EQ(dos_fcb_file_size(c.m, f), 0);
  EXPECT_EQ(c.random(f) & 0xFFFFFF, 2u);  // 128 bytes are two records of 100
  EXPECT_EQ(dos_fcb_file_size(c.m, c.block("NONE    DAT")), 0xFF);
}

TEST(DosFcb, ExtendedBlocksCarryAttributes) {
  DriveC c;
  FarPtr x = c.m.near_alloc(44);
  c.m.mem().write8(x, 0xFF);
  c.m.mem().write8(x.plus(6), 0x01);  // read-only
  c.m.mem().copy_in(x.plus(8), "RO      TXT", 11);
  ASSERT_EQ(dos_fcb_create(c.m, x), 0);
  EXPECT_EQ(c.m.mem().read16(x.plus(7 + kRecordSize)), 128);
  EXPECT_EQ(dos_get_attributes(c.m, "RO.TXT").value, 0x21);
  // Opened again, a read-only file reads but does not write.
  FarPtr f = c.block("RO      TXT");
  ASSERT_EQ(dos_fcb_open(c.m, f), 0);
  dos_set_dta(c.m, c.m.near_alloc(128));
  EXPECT_EQ(dos_fcb_random_write(c.m, f), 1);
}

TEST(DosFcb, ParsingNamesIntoBlocks) {
  HeadlessPc pc;
  Machine& m = pc.machine();
  struct Case {
    const char* text;
    uint8_t flags;
    uint8_t status;
    uint8_t drive;
    const char* name11;
    uint16_t used;
  } cases[] = {
      {" foo.bar", 0x01, 0, 0, "FOO     BAR", 8}, {"a:*.c", 0x00, 1, 1, "????????C  ", 5},
      {"  ;x.y", 0x01, 0, 0, "X       Y  ", 6},   {";x", 0x00, 0, 0, "           ", 0},
      {"q:x", 0x00, 0xFF, 17, "X          ", 3},  {"?", 0x01, 1, 0, "?          ", 1},
      {"20 P=2", 0x01, 0, 0, "20         ", 2},   {"longfilename.text", 0x00, 0, 0, "LONGFILETEX", 17},
      {"\r", 0x01, 0, 0, "           ", 0},       {"file.c/x", 0x00, 0, 0, "FILE    C  ", 6},
      {"A*B.?X", 0x00, 1, 0, "A????????X ", 6},   {"c:\\dir\\f", 0x00, 0, 3, "           ", 2},
  };
  FarPtr text = m.near_alloc(64), fcb = m.near_alloc(37);
  for (const Case& k : cases) {
    m.mem().fill(text, 0, 64);
    m.mem().copy_in(text, k.text, std::strlen(k.text));
    m.mem().fill(fcb, 0x55, 37);
    DosParse p = dos_parse_file_name(m, text, fcb, k.flags);
    EXPECT_EQ(p.status, k.status) << k.text;
    EXPECT_EQ(m.mem().read8(fcb), k.drive) << k.text;
    char name[12] = {};
    m.mem().copy_out(name, fcb.plus(1), 11);
    EXPECT_STREQ(name, k.name11) << k.text;
    EXPECT_EQ(p.next, text.plus(k.used)) << k.text;
  }
  // The keep flags leave what the block held when the text has no drive, name or extension.
  m.mem().write8(fcb, 4);
  m.mem().copy_in(fcb.plus(1), "OLD     EXT", 11);
  m.mem().copy_in(text, "new\r", 5);
  dos_parse_file_name(m, text, fcb, 0x0E);
  char name[12] = {};
  m.mem().copy_out(name, fcb.plus(1), 11);
  EXPECT_EQ(m.mem().read8(fcb), 4);
  EXPECT_STREQ(name, "NEW     EXT");
}

TEST(DosFcb, TheProgramsPrefixHoldsItsFirstTwoParameters) {
  HeadlessPc pc;
  struct Case {
    const char* tail;
    const char* first;
    const char* second;
  } cases[] = {{" ? P=2", "?          ", "P          "},
               {" 20 P=2", "20         ", "P          "},
               {" a:one.txt b:two", "ONE     TXT", "TWO        "},
               {"", "           ", "           "}};
  for (const Case& k : cases) {
    pc.run(
        [&](Machine& m) {
          char name[12] = {};
          m.mem().copy_out(name, {m.process().psp, 0x5D}, 11);
          EXPECT_STREQ(name, k.first) << k.tail;
          m.mem().copy_out(name, {m.process().psp, 0x6D}, 11);
          EXPECT_STREQ(name, k.second) << k.tail;
          return 0;
        },
        k.tail);
  }
}

}  // namespace
}  // namespace pc
