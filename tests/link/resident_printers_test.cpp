// The resident host's printers: a print call the printer cannot take is answered at once
// ("try again"), another program's printout holds its printer only, a printer that takes
// nothing or fails never delays anyone's answer, each connection's printout is one job, a
// failure is reported, and a host with nothing to time sleeps yet keeps its clock.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "pc/link/channel.h"
#include "pc/link/link_client.h"
#include "tests/link/resident_host_fixture.h"

namespace {

using namespace desk_link_test;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One character through interrupt 17h function 00h, as a program's print call travels.
LinkClient::PrinterAnswer put(LinkClient& c, int printer, uint8_t ch, uint8_t& status, TryAgain& why) {
  pc::Regs r;
  r.set_ah(0x00);
  r.set_al(ch);
  r.dx = static_cast<uint16_t>(printer);
  LinkClient::PrinterAnswer a = c.printer_call(r, why);
  status = r.ah();
  return a;
}

uint8_t status_of(LinkClient& c, int printer) {
  pc::Regs r;
  r.set_ah(0x02);
  r.dx = static_cast<uint16_t>(printer);
  TryAgain why{};
  EXPECT_EQ(c.printer_call(r, why), LinkClient::PrinterAnswer::done);
  return r.ah();
}

long voluntary_switches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

uint32_t host_ticks(LinkClient& c) {
  std::string b;
  EXPECT_TRUE(c.read_memory({0x40, 0x6C}, 4, b));
  return b.size() == 4 ? static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8 |
                             static_cast<uint8_t>(b[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24
                       : 0;
}

TEST_F(ResidentHostTest, AnotherProgramsPrintoutHoldsItsPrinterOnly) {
  settings_.printers[0] = dir_ + "/lpt1.txt";
  settings_.printers[1] = dir_ + "/lpt2.txt";
  auto a = start();
  ASSERT_TRUE(a);
  ASSERT_EQ(run(*a, "stay"), 0);
  auto b = LinkClient::connect(folder_);
  ASSERT_TRUE(b);
  uint8_t st = 0;
  TryAgain why{};
  ASSERT_EQ(put(*a, 0, 'A', st, why), LinkClient::PrinterAnswer::done);
  EXPECT_EQ(st & 0x29, 0) << "taken";
  EXPECT_EQ(status_of(*b, 0), kHeldPrinterStatus) << "busy and not ready for the other program";
  EXPECT_EQ(put(*b, 0, 'B', st, why), LinkClient::PrinterAnswer::try_again);
  EXPECT_EQ(why, TryAgain::held);
  EXPECT_EQ(put(*b, 1, 'C', st, why), LinkClient::PrinterAnswer::done) << "LPT2 is free";
  a.reset();  // A's printout ends with it
  EXPECT_TRUE(eventually([&] { return put(*b, 0, 'B', st, why) == LinkClient::PrinterAnswer::done; }));
  EXPECT_TRUE(eventually([&] { return read_text(dir_ + "/lpt1.txt") == "AB"; })) << read_text(dir_ + "/lpt1.txt");
  EXPECT_TRUE(eventually([&] { return read_text(dir_ + "/lpt2.txt") == "C"; })) << read_text(dir_ + "/lpt2.txt");
  EXPECT_EQ(run(*b, "leave"), 3);
}

// A command that reads nothing: the block of `splc print` waits for room, while every other
// request is answered, a program runs, and the printer's report says it is busy. When the
// waiting client goes away, its block goes with it.
TEST_F(ResidentHostTest, APrinterThatTakesNothingDelaysNobody) {
  settings_.printers[0] = "|sleep 10";
  auto a = start();
  ASSERT_TRUE(a);
  ASSERT_EQ(run(*a, "stay"), 0);
  int fd = raw();
  ASSERT_TRUE(send_all(fd, encode_print(0, std::string(60'000, 'x'))));
  ASSERT_TRUE(send_all(fd, encode_print(0, std::string(60'000, 'y'))));
  std::this_thread::sleep_for(50ms);
  int fd2 = raw();
  ASSERT_TRUE(send_all(fd2, encode_print(0, std::string(60'000, 'z'))));  // more than the queue and pipe take
  PrinterReport r;
  EXPECT_TRUE(eventually([&] { return a->printer_report(0, r) && r.state == "busy"; })) << r.state;
  auto b = LinkClient::connect(folder_);
  ASSERT_TRUE(b) << "a new connection is answered";
  std::string out;
  EXPECT_EQ(run(*b, "hello", &out), 0);
  EXPECT_EQ(out, "hello\r\n");
  ASSERT_TRUE(a->printer_report(0, r));
  bool waiting = false;
  for (const auto& p : r.printouts) waiting = waiting || p.pid == static_cast<uint32_t>(getpid());
  EXPECT_TRUE(waiting) << "the printout lists the program printing it";
  close(fd2);
  close(fd);
  EXPECT_EQ(run(*b, "leave"), 3) << "nothing holds the host";
}

TEST_F(ResidentHostTest, EachProgramsPrintoutIsOneJobAndFailuresAreReported) {
  std::string out = dir_ + "/jobs.txt";
  settings_.printers[0] = "|{ cat; echo '<end>'; } >> '" + out + "'";
  settings_.printers[1] = "|cat > /dev/null; echo 'lp: no such queue' >&2; exit 1";
  auto a = start();
  ASSERT_TRUE(a);
  ASSERT_EQ(run(*a, "stay"), 0);
  uint32_t accepted = 0;
  uint8_t st = 0;
  for (const char* text : {"job 1\r\n", "job 2\r\n"}) {
    auto c = LinkClient::connect(folder_);
    ASSERT_TRUE(c && c->print(0, text, accepted, st));
    EXPECT_EQ(accepted, 7u);
    c.reset();
    std::this_thread::sleep_for(1s);
  }
  EXPECT_TRUE(eventually([&] { return read_text(out) == "job 1\r\n<end>\njob 2\r\n<end>\n"; })) << read_text(out);
  auto c = LinkClient::connect(folder_);
  ASSERT_TRUE(c && c->print(1, "x", accepted, st));
  c.reset();
  PrinterReport r;
  EXPECT_TRUE(eventually([&] { return a->printer_report(1, r) && !r.last_error.empty(); }));
  EXPECT_NE(r.last_error.find("exit status 1: lp: no such queue"), std::string::npos) << r.last_error;
  EXPECT_EQ(run(*a, "leave"), 3);
}

TEST_F(ResidentHostTest, AFailingPrinterAnswersAtOnceAndTheOthersPrint) {
  settings_.printers[0] = dir_ + "/missing/out.prn";
  settings_.printers[1] = dir_ + "/lpt2.txt";
  auto a = start();
  ASSERT_TRUE(a);
  ASSERT_EQ(run(*a, "stay"), 0);
  uint32_t accepted = 9;
  uint8_t st = 0;
  ASSERT_TRUE(a->print(0, "abc", accepted, st));
  EXPECT_EQ(accepted, 0u);
  EXPECT_EQ(st & 0x08, 0x08) << "off line";
  EXPECT_EQ(status_of(*a, 0) & 0x08, 0x08);
  ASSERT_TRUE(a->print(1, "def", accepted, st));
  EXPECT_EQ(accepted, 3u);
  EXPECT_TRUE(eventually([&] { return read_text(dir_ + "/lpt2.txt") == "def"; }));
  PrinterReport r;
  ASSERT_TRUE(a->printer_report(0, r));
  EXPECT_NE(r.reason.find("does not exist"), std::string::npos) << r.reason;
  EXPECT_EQ(run(*a, "leave"), 3);
}

// With nothing to time the host sleeps in one poll; woken, its clock has gone on.
TEST_F(ResidentHostTest, AnIdleHostSleepsAndItsClockCatchesUp) {
  auto a = start();
  ASSERT_TRUE(a);
  ASSERT_EQ(run(*a, "stay"), 0);
  pid_t pid = a->host_pid();
  auto start = std::chrono::steady_clock::now();
  uint32_t before = host_ticks(*a);
  std::this_thread::sleep_for(1500ms);  // past the ticks it stays awake for
  long s0 = voluntary_switches(pid);
  std::this_thread::sleep_for(1500ms);
  long s1 = voluntary_switches(pid);
  EXPECT_LT(s1 - s0, 4) << "it woke " << s1 - s0 << " times in 1.5 s";
  host_ticks(*a);  // the first request wakes it; the clock catches up after the answer
  uint32_t after = host_ticks(*a);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NEAR(static_cast<double>(after - before), seconds * 18.2, 3.0);
  EXPECT_EQ(run(*a, "leave"), 3);
}

}  // namespace

namespace {

// With DESK_LOG set the host logs its start, its connections, the messages it serves and the
// requests it refuses.
TEST_F(ResidentHostTest, TheDebugLogTellsWhatTheHostDid) {
  std::string log = dir_ + "/desk.log";
  setenv("DESK_LOG", log.c_str(), 1);
  auto a = start();
  unsetenv("DESK_LOG");
  ASSERT_TRUE(a);
  ASSERT_EQ(run(*a, "stay"), 0);
  int code = 0;
  EXPECT_FALSE(a->run("nosuch", "", "", [](int, std::string_view) {}, code));
  a.reset();
  EXPECT_TRUE(eventually([&] { return read_text(log).find("disconnected") != std::string::npos; }));
  a = LinkClient::connect(folder_);
  ASSERT_TRUE(a);
  EXPECT_EQ(run(*a, "leave"), 3);
  EXPECT_TRUE(eventually([&] { return read_text(log).find("nothing resident any more") != std::string::npos; }));
  std::string text = read_text(log);
  for (const char* line :
       {"host: started, pid ", "host: connection from pid ", ": run, ", "host: request refused: no such program"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
