// Host printer targets: files, commands, devices, and the status bits they give.
#include "pc/host/printer_target.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/test_folder.h"

namespace pc::host {
namespace {

namespace fs = std::filesystem;
using namespace printer_bits;

class PrinterTargetTest : public ::testing::Test {
 protected:
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void print(PrinterTarget& p, const std::string& text) {
    for (char c : text) ASSERT_EQ(p.write(static_cast<uint8_t>(c)), kReady);
  }
  test_support::TestFolder folder{"desk-printer"};
  const std::string dir = folder.root();
};

TEST_F(PrinterTargetTest, FileIsMadeOnTheFirstCharacterAndAppended) {
  std::string path = dir + "/desk/LPT1.PRN";
  {
    PrinterTarget p(path, true);
    EXPECT_EQ(p.kind(), PrinterTarget::Kind::file);
    EXPECT_EQ(p.status(), kReady);
    EXPECT_FALSE(fs::exists(path)) << "nothing printed, nothing made";
    print(p, "AB\r\n\x0c");
  }
  PrinterTarget again(path, true);
  print(again, "C");
  again.close();
  EXPECT_EQ(read(path), "AB\r\n\x0c" "C");
}

TEST_F(PrinterTargetTest, AFileTakesCharactersInBatchesAndLosesNone) {
  std::string path = dir + "/out.prn";
  PrinterTarget p(path);
  std::string text;
  for (std::size_t i = 0; i < 100 + PrinterTarget::kFileBatch + 10; ++i) text += static_cast<char>('a' + i % 26);
  print(p, text.substr(0, 100));
  EXPECT_EQ(read(path), "") << "held back until the machine waits";
  p.flush();
  EXPECT_EQ(read(path), text.substr(0, 100));
  print(p, text.substr(100));
  EXPECT_EQ(read(path), text.substr(0, 100 + PrinterTarget::kFileBatch)) << "a full batch goes out at once";
  p.close();
  EXPECT_EQ(read(path), text);
}

TEST_F(PrinterTargetTest, FileInAMissingFolderIsOffLine) {
  PrinterTarget p(dir + "/no/such/folder/out.prn");
  EXPECT_EQ(p.status(), kReady) << "a file is always ready";
  EXPECT_EQ(p.write('x'), kOffLine | kTimeOut);
}

TEST_F(PrinterTargetTest, CommandReceivesTheOutput) {
  std::string out = dir + "/out.txt";
  PrinterTarget p("|cat > '" + out + "'");
  EXPECT_EQ(p.kind(), PrinterTarget::Kind::command);
  print(p, "page one\r\n");
  p.close();  // the command has its end of input and is done when close returns
  EXPECT_EQ(read(out), "page one\r\n");
}

TEST_F(PrinterTargetTest, CommandThatEndsLeavesThePrinterOffLine) {
  PrinterTarget p("|exit 0");
  uint8_t status = p.write('a');
  for (int i = 0; i < 200 && status == kReady; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = p.write('a');
  }
  EXPECT_EQ(status, kOffLine | kTimeOut);
  EXPECT_EQ(p.status(), kOffLine);
}

TEST_F(PrinterTargetTest, DevicesAndTheirWriteErrors) {
  PrinterTarget null("/dev/null");
  EXPECT_EQ(null.kind(), PrinterTarget::Kind::device);
  EXPECT_EQ(null.status(), kReady) << "a device without printer status is ready";
  EXPECT_EQ(null.write('x'), kReady);

  PrinterTarget full("/dev/full");
  EXPECT_EQ(full.write('x'), kOutOfPaper | kTimeOut) << "ENOSPC is out of paper";

  PrinterTarget none("");
  EXPECT_FALSE(none.present());
  EXPECT_EQ(none.status(), kTimeOut);
}

TEST(PrinterStatus, LinePrinterStatusAndWriteErrors) {
  struct Case {
    const char* name;
    int lp;
    uint8_t bios;
  } cases[] = {
      {"idle and selected", 0xD8, 0x90},
      {"busy", 0x58, 0x10},
      {"paper out", 0x70, 0x38},
      {"off-line", 0x40, 0x08},
      {"low bits are not status", 0xDF, 0x90},
  };
  for (const Case& c : cases) EXPECT_EQ(bios_status_of_lp(c.lp), c.bios) << c.name;
  EXPECT_EQ(status_of_write_error(ENOSPC), 0x39);
  EXPECT_EQ(status_of_write_error(EIO), 0x09);
  EXPECT_EQ(status_of_write_error(EAGAIN), 0x11);
}

}  // namespace
}  // namespace pc::host
