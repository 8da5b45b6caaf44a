// A client that sends requests and never reads the answers, beside one that does: the host
// keeps answering the other at once, and drops the silent one once it has read nothing for the
// host's time-out.
#include <poll.h>

#include "resident_host/resident_host.h"
#include "tests/link/resident_host_fixture.h"

namespace desk_link_test {
namespace {

// Enough 60 KB reads to fill any socket's buffers many times over.
constexpr int kFloodReads = 64;
constexpr uint16_t kReadLength = 60000;

// A client that asks for many large blocks and reads none of them.
int silent_client(int fd) {
  Writer w;
  w.u16(0).u16(0).u16(kReadLength);
  std::string flood;
  for (int i = 0; i < kFloodReads; ++i) flood += w.message(Type::read_memory);
  EXPECT_TRUE(send_all(fd, flood));
  return fd;
}

// The host has closed its end of `fd`: seen without reading what it holds.
bool hung_up(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLRDHUP));
}

// The host's time-out for a client that reads nothing.
const auto kTimeOut = std::chrono::duration_cast<std::chrono::milliseconds>(
    std::chrono::microseconds(ResidentHost::kSilentClientUs));

class SilentClientsTest : public ResidentHostTest, public ::testing::WithParamInterface<int> {};

TEST_P(SilentClientsTest, OthersAreAnsweredAtOnceAndTheSilentOnesAreDroppedAfterTheirTimeOut) {
  std::string log = dir_ + "/desk.log";
  auto c = start_logging(log);
  ASSERT_TRUE(c);
  ASSERT_EQ(run(*c, "stay"), 0);
  std::vector<int> silent;
  for (int i = 0; i < GetParam(); ++i) silent.push_back(silent_client(raw()));
  auto flooded = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(100ms);  // their requests come first
  for (int i = 0; i < 3; ++i) {
    pc::Regs r;
    r.set_ah(0x02);
    auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(c->interrupt(0x17, r));
    auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took, 1s) << "status call " << i << " waited for the silent clients: "
                       << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  }
  for (int fd : silent) {
    EXPECT_TRUE(eventually([&] { return hung_up(fd); }, kTimeOut + 5000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - flooded, kTimeOut)
        << "dropped before its time-out";
    close(fd);
  }
  EXPECT_NE(read_text(log).find("read nothing for"), std::string::npos) << read_text(log);
  pc::Regs r;
  r.set_ah(0x02);
  EXPECT_TRUE(c->interrupt(0x17, r)) << "the host still serves the others";
}

INSTANTIATE_TEST_SUITE_P(OneAndFive, SilentClientsTest, ::testing::Values(1, 5));

}  // namespace
}  // namespace desk_link_test
