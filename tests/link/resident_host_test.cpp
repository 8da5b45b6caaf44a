// The resident host with throwaway programs: starting (one host for two racing starts, a stale
// socket replaced), serving (runs with their output in their caller's folder, interrupts with
// the query's texts, memory, a program's machine-wide writes, malformed messages closing only
// their own connection) and ending when nothing is resident. Each test has its own runtime
// folder and stops the hosts it started by their pids.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pc/calls/dos_calls.h"
#include "pc/dos/dos_memory.h"
#include "pc/dos/dos_process.h"
#include "pc/headless/headless_pc.h"
#include "pc/link/shared_services.h"
#include "pc/calls/machine_wide_memory.h"
#include "pc/link/channel.h"
#include "resident_host/host_start.h"
#include "pc/link/runtime_folder.h"
#include "pc/link/unix_socket.h"
#include "tests/support/test_folder.h"

#include "tests/link/resident_host_fixture.h"

namespace {

using namespace desk_link_test;

TEST_F(ResidentHostTest, RunsStreamOutputAndTheHostEndsWithNothingResident) {
  auto c = start();
  ASSERT_TRUE(c);
  pid_t pid = c->host_pid();
  std::string out;
  // Something has to stay resident first, or the host would end after "hello" and the later steps
  // would have nobody to talk to.
  EXPECT_EQ(run(*c, "stay"), 0);
  EXPECT_EQ(run(*c, "hello", &out), 0);
  EXPECT_EQ(out, "hello\r\n");
  int code = 0;
  EXPECT_FALSE(c->run("nosuch", "", "", [](int, std::string_view) {}, code));
  // The refused run is followed by a new connection, so the check is about the host and not about
  // the old client.
  c = LinkClient::connect(folder_);
  ASSERT_TRUE(c) << "a refused run leaves the host serving";
  // The program frees every block owned by others, which takes away the last reason for the host
  // to go on; 3 is its own exit code.
  EXPECT_EQ(run(*c, "leave"), 3);
  // The answer to the run can arrive before the process is gone, so its end is waited for.
  EXPECT_TRUE(eventually([&] { return !alive(pid); }));
  EXPECT_FALSE(fs::exists(socket_path(folder_)));
  ConnectResult why;
  EXPECT_FALSE(LinkClient::connect(folder_, &why));
  // Absent, not stale: a host that ends in order takes its socket file with it.
  EXPECT_EQ(why, ConnectResult::absent);
}

TEST_F(ResidentHostTest, ARunThatKeepsNothingEndsANewHost) {
  auto c = start();
  ASSERT_TRUE(c);
  pid_t pid = c->host_pid();
  EXPECT_EQ(run(*c, "hello"), 0);
  // alive() also says yes for a dead child that nobody has waited for, so this holds only if the
  // start leaves no such child behind.
  EXPECT_TRUE(eventually([&] { return !alive(pid); }));
}

// The racers are real processes, since the start has to be settled between programs and not
// between threads. Each reports the pid of the host it reached through the pipe, or 0 if it
// failed.
TEST_F(ResidentHostTest, TwoStartsAtOnceGiveOneHost) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t racers[2];
  for (pid_t& racer : racers) {
    racer = fork();
    if (racer == 0) {
      std::string error;
      auto c = connect_or_start(folder_, programs_, settings_, error);
      int code = 0;
      // "stay" keeps the host alive after the racer has gone, for the other racer and for the
      // connection made at the end.
      pid_t pid = c && c->run("stay", "", "", [](int, std::string_view) {}, code) ? c->host_pid() : 0;
      // A write this small to a pipe is never split or mixed with another, so each read below gets
      // one whole pid.
      write(pipe_fds[1], &pid, sizeof pid);
      // Leaves without running destructors or the fixture's TearDown, which in the child would act
      // on the folder the parent still uses.
      _exit(0);
    }
  }
  pid_t got[2] = {0, 0};
  for (pid_t& g : got) ASSERT_EQ(read(pipe_fds[0], &g, sizeof g), static_cast<ssize_t>(sizeof g));
  for (pid_t racer : racers) waitpid(racer, nullptr, 0);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  // The hosts were started in the children, so the fixture's list is filled by hand for TearDown
  // to stop them. A 0 does no harm there, as alive() refuses it.
  hosts_ = {got[0], got[1]};
  // Two failed racers would both report 0 and count as equal, so this is checked as well.
  EXPECT_NE(got[0], 0);
  EXPECT_EQ(got[0], got[1]);
  auto c = LinkClient::connect(folder_);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->host_pid(), got[0]);
}

TEST_F(ResidentHostTest, AStaleSocketIsReplaced) {
  std::string error;
  ASSERT_TRUE(prepare_runtime_folder(folder_, FolderUse::create, error)) << error;
  int fd = listen_socket(socket_path(folder_), error);
  ASSERT_GE(fd, 0) << error;
  // Closing a listening socket does not remove its file, so the path is there but nobody answers:
  // stale, where a missing file would be absent.
  close(fd);  // a host that died without removing its socket
  ConnectResult why;
  EXPECT_FALSE(LinkClient::connect(folder_, &why));
  EXPECT_EQ(why, ConnectResult::stale);
  auto c = start();
  ASSERT_TRUE(c);
  EXPECT_EQ(run(*c, "stay"), 0);
  EXPECT_TRUE(LinkClient::connect(folder_));
}

TEST_F(ResidentHostTest, MalformedMessagesCloseOnlyTheirConnection) {
  auto c = start();
  ASSERT_TRUE(c);
  ASSERT_EQ(run(*c, "stay"), 0);
  // The first three differ from a good header in one field each, so each is refused for that
  // field.
  Writer bad_magic, bad_version, too_long;
  bad_magic.u32(kMagic + 1).u16(kVersion).u16(1).u32(0);
  bad_version.u32(kMagic).u16(kVersion + 1).u16(1).u32(0);
  too_long.u32(kMagic).u16(kVersion).u16(static_cast<uint16_t>(Type::print)).u32(kMaxPayload + 1);
  const std::string cases[] = {
      bad_magic.payload(),
      bad_version.payload(),
      too_long.payload(),
      encode_header(Type::key, 2) + "ab",               // a key is three bytes
      encode_header(Type::hello_reply, 0),              // an answer sent as a request
      encode_header(Type::read_memory, 1) + "x",
  };
  for (const std::string& bytes : cases) {
    // Each case needs its own connection, because the host closes it on the first bad message.
    int fd = raw();
    ASSERT_TRUE(send_all(fd, bytes));
    // The end of the stream is the only result accepted: a single byte of answer would make this
    // fail.
    EXPECT_TRUE(closed_by_host(fd));
  }
  int half = raw();  // half a message waits for the rest without holding anyone up
  // The header promises three bytes and none follow, so this connection stays open and unfinished
  // while the other client is served.
  ASSERT_TRUE(send_all(half, encode_header(Type::key, 3)));
  pc::Regs r;
  r.set_ah(0x02);
  EXPECT_TRUE(c->interrupt(0x17, r)) << "the host still serves the others";
  EXPECT_EQ(r.ah(), 0x90);
  close(half);
}

TEST_F(ResidentHostTest, MemoryAndInterruptsStayInBounds) {
  auto c = start();
  ASSERT_TRUE(c);
  ASSERT_EQ(run(*c, "stay"), 0);
  ASSERT_TRUE(c->write_memory({0x9000, 0x10}, "abc"));
  std::string back;
  ASSERT_TRUE(c->read_memory({0x9000, 0x10}, 3, back));
  EXPECT_EQ(back, "abc");
  // FFFF:0010 is 100000h, the first address past the megabyte. The write below starts on the last
  // byte, FFFFFh, and its second byte falls outside.
  EXPECT_FALSE(c->read_memory({0xFFFF, 0x10}, 1, back));
  EXPECT_FALSE(c->write_memory({0xFFFF, 0x0F}, "ab"));
  c = LinkClient::connect(folder_);
  ASSERT_TRUE(c);
  // F001:0000 is F0010h, which leaves FFF0h bytes to the top, so 64 KB runs 10h bytes over. A
  // length cut to 16 bits would be 0 and pass.
  EXPECT_FALSE(c->write_memory({0xF001, 0}, std::string(kMaxBlock, 'x'))) << "a whole 64 KB past the top";
  c = LinkClient::connect(folder_);
  ASSERT_TRUE(c);
  pc::Regs r;
  r.set_ah(0x4C);
  EXPECT_FALSE(c->interrupt(0x21, r)) << "DOS is not shared";
  pc::Regs q;
  // The presence query: CX goes in as 1 and comes back as 5458h if a resident answers. DS:SI is an
  // address in the caller's memory, which the host does not have, so the text is handed over
  // beside the registers.
  q.ax = q.bx = 0x5458;
  q.cx = 0x01;
  q.ds = 0x1234;
  q.si = 0x0056;
  ASSERT_TRUE(c->interrupt(0x11, q, "EXTSTD NOBODY"));
  EXPECT_EQ(q.cx, 0x01) << "no resident answers";
  EXPECT_EQ(q.ds, 0x1234) << "the caller's pointer comes back";
  EXPECT_EQ(q.si, 0x0056);
}

TEST_F(ResidentHostTest, AProgramRunsInTheFolderOfItsCaller) {
  for (const char* name : {"a", "b"}) {
    fs::create_directory(dir_ + "/" + name);
    // The program opens NOTE.TXT, so this also needs the file to be found whatever the case of its
    // name.
    std::ofstream(dir_ + "/" + name + "/note.txt") << "note of " << name;
  }
  auto c = start();
  ASSERT_TRUE(c);
  ASSERT_EQ(run(*c, "stay"), 0);
  // Going back to "a" after "b" shows that the folder is set for each run and does not stick from
  // the one before.
  for (const char* name : {"a", "b", "a"}) {
    std::string out;
    EXPECT_EQ(run(*c, "note", &out, dir_ + "/" + name), 0) << name;
    EXPECT_EQ(out, std::string("note of ") + name);
  }
}

TEST_F(ResidentHostTest, ANameAtDiInTheQueryTextTravelsWithIt) {
  auto c = start();
  ASSERT_TRUE(c);
  ASSERT_EQ(run(*c, "named"), 0);
  // TEL starts at byte 7 and XYZ at byte 11. The length is given because the literal has zero
  // bytes inside.
  const std::string text("EXTSTD\0TEL\0XYZ\0", 15);
  struct Case {
    const char* what;
    uint16_t di;  // the caller's, with the text at DS:SI = 1234h:0056h
    bool present;
  } cases[] = {
      {"TEL", 0x0056 + 7, true},
      {"another name", 0x0056 + 11, false},
      {"a name before the text", 0x0050, false},
      {"no name (directory query)", 0, false},
  };
  // DI counts as part of the query only when it points into the text: 0056h + 7 = 005Dh reaches
  // TEL, while 0050h lies six bytes before the text. The registers are filled anew for each case,
  // since an answer overwrites CX.
  for (const Case& k : cases) {
    pc::Regs q;
    q.ax = q.bx = 0x5458;
    q.cx = 0x01;
    q.ds = 0x1234;
    q.si = 0x0056;
    q.di = k.di;
    ASSERT_TRUE(c->interrupt(0x11, q, text)) << k.what;
    EXPECT_EQ(q.cx, k.present ? 0x5458 : 0x01) << k.what;
    // The resident reads the name at DS:DI in the host's memory, so the addresses it works with
    // must not leak back to the caller.
    EXPECT_EQ(q.di, k.di) << k.what << ": the caller's pointer comes back";
    EXPECT_EQ(q.ds, 0x1234) << k.what;
  }
}

// A program's writes into machine-wide memory: its own memory alone, the host's with one.
TEST_F(ResidentHostTest, MachineWideWritesLandWhereTheResidentsAre) {
  static constexpr pc::FarPtr kArea{0x9000, 0x0100};
  // Reads the given machine's memory directly, past any link, which is how the test tells the
  // program's memory from the host's.
  auto local_bytes = [](pc::Machine& m, std::size_t n) {
    std::string out(n, '\0');
    m.mem().copy_out(out.data(), kArea, n);
    return out;
  };
  {
    pc::headless::HeadlessPc alone;
    EXPECT_TRUE(pc::write_machine_wide(alone.machine(), kArea, "abc"));
    EXPECT_EQ(local_bytes(alone.machine(), 3), "abc") << "without a host: this machine's memory";
  }

  auto c = start();
  ASSERT_TRUE(c);
  pid_t pid = c->host_pid();
  ASSERT_EQ(run(*c, "stay"), 0);
  pc::headless::HeadlessPc program;
  pc::Machine& m = program.machine();
  {
    // While this object lives, machine-wide writes of m go to the host. The block around it makes
    // it end before m does, so that the last check can look at m afterwards.
    auto shared = share_with_host(m, folder_);
    ASSERT_TRUE(shared);
    std::string block(0x8000, '\0');
    // Seven is odd, so the pattern goes through all 256 byte values before it repeats; i = 37
    // gives 259, kept as 3.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
    EXPECT_TRUE(pc::write_machine_wide(m, kArea, block));
    std::string back;
    ASSERT_TRUE(c->read_memory(kArea, static_cast<uint16_t>(block.size()), back));
    EXPECT_EQ(back, block) << "in the host's memory";
    EXPECT_EQ(local_bytes(m, 16), std::string(16, '\0')) << "and not in the program's";

    EXPECT_FALSE(pc::write_machine_wide(m, {0xFFFF, 0x0F}, "ab")) << "beyond the address space";
    EXPECT_TRUE(pc::write_machine_wide(m, kArea, "x")) << "the link stays after a refused block";

    // SIGKILL gives the host no chance to say goodbye, so the program learns of its end only from
    // the failing link. The wait after it makes sure the next write cannot still arrive.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return !alive(pid); }));
    // The write must fail and not fall back to the program's own memory, where no resident would
    // see it; the bytes there are still zero.
    EXPECT_FALSE(pc::write_machine_wide(m, kArea, "gone")) << "the area went with the host";
    EXPECT_EQ(local_bytes(m, 4), std::string(4, '\0'));
  }
  EXPECT_EQ(m.machine_wide_memory(), nullptr) << "the link cleared itself as it went";
}

// A program's print calls: the first goes alone and brings the room back; the calls the room
// covers are answered at once and go into the program's job in one message when the program
// waits (or does anything else with the host); from the job they reach the print buffer in order.
TEST_F(ResidentHostTest, PrintCallsTravelTogetherIntoTheProgramsJob) {
  auto c = start();
  ASSERT_TRUE(c);
  ASSERT_EQ(run(*c, "buffer"), 0);
  pc::headless::HeadlessPc program;
  pc::Machine& m = program.machine();
  auto shared = share_with_host(m, folder_);
  ASSERT_TRUE(shared);
  // Reads what the print buffer has stored: first the count, low byte first, then that many
  // characters. The casts keep a byte above 7Fh from turning negative before the two are joined.
  auto on_host = [&] {
    std::string count, bytes;
    EXPECT_TRUE(c->read_memory(kPrintedCount, 2, count));
    uint16_t n = static_cast<uint16_t>(static_cast<uint8_t>(count[0]) | static_cast<uint8_t>(count[1]) << 8);
    EXPECT_TRUE(c->read_memory(kPrinted, n, bytes));
    return bytes;
  };
  // The size of the first job on printer 0, or 0 when there is none.
  auto job_size = [&] {
    PrinterReport r;
    EXPECT_TRUE(c->printer_report(0, r));
    return r.jobs.empty() ? 0u : r.jobs[0].size;
  };
  auto print = [&](char ch) {
    pc::Regs r;
    r.set_ah(0x00);
    r.set_al(static_cast<uint8_t>(ch));
    r.dx = 0;
    m.int86(0x17, r);
    // The buffer itself answers 10h, so 90h shows that the program hears the answer for its job,
    // and hears the same whether the call was answered here or by the host.
    EXPECT_EQ(r.ah(), 0x90) << ch;
    EXPECT_EQ(r.al(), static_cast<uint8_t>(ch));
  };
  print('a');
  EXPECT_EQ(job_size(), 1u) << "alone: the room is not known yet";
  print('b');
  print('c');
  EXPECT_EQ(job_size(), 1u) << "answered here, still on the way";
  // Sends b and c, held until now, so the job grows from 1 to 3 in one step.
  shared->send_print_calls();  // the program waits
  EXPECT_EQ(job_size(), 3u);
  // With these the printout is eight characters, more than the buffer's room of 5, so the order is
  // checked past what the room can cover.
  for (char ch : std::string("defgh")) print(ch);
  // Ending the link must also deliver the calls still held, or the last letters would be missing
  // below. The job reaches the buffer on the host's own time, hence the wait.
  shared.reset();  // the program ends, and its printout with it
  EXPECT_TRUE(eventually([&] { return on_host() == "abcdefgh"; })) << on_host();
}

}  // namespace
