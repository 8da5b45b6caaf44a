// The resident host's printers: every program's printout is a job, taken at once and printed one
// after another; a printer that takes nothing or fails never delays anyone's answer; a job the
// printer refuses is held with its reason until it is sent again or cancelled; the host ends
// only once its jobs are printed or held, and a host killed in the middle of a job leaves it held
// for the next; a host with nothing to time sleeps yet keeps its clock.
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

// One interrupt 17h call, as a program's travels.
pc::Regs printer_call(LinkClient& c, uint8_t function, int printer, uint8_t ch = 0) {
  pc::Regs r;
  r.set_ah(function);
  r.set_al(ch);
  r.dx = static_cast<uint16_t>(printer);
  EXPECT_TRUE(c.interrupt(0x17, r));
  return r;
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

std::vector<PrinterReport::JobEntry> jobs_of(LinkClient& c, int printer) {
  PrinterReport r;
  EXPECT_TRUE(c.printer_report(static_cast<uint8_t>(printer), r));
  return r.jobs;
}

bool holds(LinkClient& c, int printer, const std::string& reason) {
  for (const auto& j : jobs_of(c, printer))
    if (j.state == static_cast<uint8_t>(JobState::held) && j.reason.find(reason) != std::string::npos) return true;
  return false;
}

// `splc print`'s request: how many of `bytes` the host took (all, or none), -1 when it did not answer.
long print_on(LinkClient& c, int printer, std::string_view bytes) {
  uint32_t accepted = 0;
  uint8_t status = 0;
  return c.print(static_cast<uint16_t>(printer), bytes, accepted, status) ? static_cast<long>(accepted) : -1;
}

uint32_t act(LinkClient& c, JobAction action, int printer, uint32_t number = 0) {
  uint32_t count = 0;
  EXPECT_TRUE(c.job_action({action, static_cast<uint8_t>(printer), number}, count));
  return count;
}

// Two programs print on one printer at once: neither waits nor hears "not ready", and each
// printout reaches the printer whole, in the order they began. The other printers are free.
TEST_F(ResidentHostTest, ProgramsPrintingAtOnceQueueTheirPrintouts) {
  settings_.printers[1] = dir_ + "/lpt2.txt";
  auto a = start_resident();
  ASSERT_TRUE(a);
  auto b = LinkClient::connect(folder_);
  ASSERT_TRUE(b);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(printer_call(*a, 0x00, 0, 'A').ah(), 0x90);
    EXPECT_EQ(printer_call(*b, 0x02, 0).ah(), 0x90) << "ready for the other program";
    EXPECT_EQ(printer_call(*b, 0x00, 0, 'B').ah(), 0x90) << "taken at once";
  }
  EXPECT_EQ(printer_call(*b, 0x00, 1, 'C').ah(), 0x90);
  EXPECT_EQ(jobs_of(*a, 0).size(), 2u);
  b.reset();  // B's printout ends first, yet A's began first
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(read_text(dir_ + "/lpt1.txt"), "AAA") << "A's printout is printed as it comes";
  auto c = LinkClient::connect(folder_);
  ASSERT_TRUE(c);
  a.reset();
  EXPECT_TRUE(eventually([&] { return read_text(dir_ + "/lpt1.txt") == "AAABBB"; })) << read_text(dir_ + "/lpt1.txt");
  EXPECT_TRUE(eventually([&] { return read_text(dir_ + "/lpt2.txt") == "C"; }));
  EXPECT_TRUE(eventually([&] { return jobs_of(*c, 0).empty(); })) << "a printed job is gone";
  EXPECT_EQ(run(*c, "leave"), 3);
}

// A command that reads nothing: every print is answered at once, every other request too, and
// the jobs are listed. The host outlives the last resident until its jobs are done; cancelled,
// they go, and so does the host.
TEST_F(ResidentHostTest, APrinterThatTakesNothingDelaysNobodyAndKeepsTheHost) {
  settings_.printers[0] = "|sleep 30";
  auto a = start_resident();
  ASSERT_TRUE(a);
  pid_t pid = a->host_pid();
  auto b = LinkClient::connect(folder_);
  ASSERT_TRUE(b);
  for (LinkClient* c : {a.get(), b.get()}) {
    EXPECT_EQ(print_on(*c, 0, std::string(60'000, 'x')), 60'000);
    EXPECT_EQ(print_on(*c, 0, std::string(60'000, 'y')), 60'000);
  }
  std::string out;
  EXPECT_EQ(run(*b, "hello", &out), 0);
  EXPECT_EQ(out, "hello\r\n");
  auto jobs = jobs_of(*a, 0);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].state, static_cast<uint8_t>(JobState::printing));
  EXPECT_EQ(jobs[1].state, static_cast<uint8_t>(JobState::waiting));
  EXPECT_EQ(jobs[1].size, 120'000u);
  EXPECT_EQ(jobs[1].pid, static_cast<uint32_t>(getpid())) << "more may come from it";
  b.reset();
  EXPECT_EQ(run(*a, "leave"), 3);
  a.reset();
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(alive(pid)) << "the host stays for its jobs";
  auto c = LinkClient::connect(folder_);
  ASSERT_TRUE(c);
  EXPECT_EQ(act(*c, JobAction::cancel, 0, 999), 0u) << "no such job";
  EXPECT_EQ(act(*c, JobAction::retry, 0), 0u) << "none held";
  EXPECT_EQ(act(*c, JobAction::cancel, 0, jobs[1].number), 1u);
  EXPECT_EQ(act(*c, JobAction::cancel, 0), 1u) << "the printer's first";
  c.reset();
  EXPECT_TRUE(eventually([&] { return !alive(pid); })) << "nothing to print, nothing resident";
}

// What each kind of refusal does to a job: held with the reason, whatever the printer took of it
// dropped; sent again while the cause lasts, held again; sent again once the cause is gone,
// printed whole. A printer that cannot be mended: the held job is cancelled, and gone.
TEST_F(ResidentHostTest, AJobThePrinterRefusesIsHeldUntilItIsSentAgain) {
  const std::string ok = dir_ + "/ok", out = dir_ + "/out.txt", folder = dir_ + "/later";
  const std::string ok_at_end = dir_ + "/ok2", out_at_end = dir_ + "/out2.txt";
  struct Case {
    const char* what;
    std::string setting;
    std::string reason;
    std::string printed_at;
    std::function<void()> mend;  // none: it cannot be
  } cases[] = {
      {"a command that fails before it reads, until a file exists", "|test -e '" + ok + "' && cat >> '" + out + "'",
       "exit status 1", out, [&] { std::ofstream(ok) << ""; }},
      {"a command that reads it all and then fails, until a file exists",
       "|cat > '" + out_at_end + ".new' && test -e '" + ok_at_end + "' && mv '" + out_at_end + ".new' '" + out_at_end +
           "'",
       "the command exit status 1", out_at_end, [&] { std::ofstream(ok_at_end) << ""; }},
      {"a file in a folder that does not exist", folder + "/lpt.txt", "does not exist", folder + "/lpt.txt",
       [&] { fs::create_directory(folder); }},
      {"a device without paper", "/dev/full", "No space left on device", "", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    settings_.printers[0] = k.setting;
    auto a = start_resident();
    ASSERT_TRUE(a);
    std::string text(4500, 'k');
    {
      auto p = LinkClient::connect(folder_);
      ASSERT_TRUE(p);
      EXPECT_EQ(print_on(*p, 0, text), static_cast<long>(text.size())) << "taken, whatever the printer does";
    }
    EXPECT_TRUE(eventually([&] { return holds(*a, 0, k.reason); }, 8s)) << jobs_of(*a, 0).size();
    EXPECT_EQ(act(*a, JobAction::retry, 0), 1u);
    EXPECT_TRUE(eventually([&] { return holds(*a, 0, k.reason); }, 8s)) << "refused again";
    if (k.mend) {
      k.mend();
      EXPECT_EQ(act(*a, JobAction::retry, 0), 1u);
      EXPECT_TRUE(eventually([&] { return read_text(k.printed_at) == text; }, 8s)) << read_text(k.printed_at).size();
    } else {
      EXPECT_EQ(act(*a, JobAction::cancel, 0), 1u);
    }
    EXPECT_TRUE(eventually([&] { return jobs_of(*a, 0).empty(); }));
    EXPECT_EQ(act(*a, JobAction::retry, 0), 0u) << "nothing held";
    EXPECT_EQ(run(*a, "leave"), 3);
    pid_t pid = a->host_pid();
    a.reset();
    EXPECT_TRUE(eventually([&] { return !alive(pid); }));
  }
}

// The last resident goes while a slow printer prints: the host waits, and the printout is whole.
TEST_F(ResidentHostTest, TheLastResidentsRemovalWaitsForThePrintout) {
  std::string out = dir_ + "/slow.txt";
  settings_.printers[0] = "|sleep 1; cat > '" + out + "'";
  auto a = start_resident();
  ASSERT_TRUE(a);
  pid_t pid = a->host_pid();
  std::string text(60'000, 's');
  for (int i = 0; i < 3; ++i) ASSERT_EQ(print_on(*a, 0, text), 60'000);
  text += text + text;
  EXPECT_EQ(run(*a, "leave"), 3);
  a.reset();
  EXPECT_TRUE(eventually([&] { return !alive(pid); }, 10s));
  EXPECT_EQ(read_text(out).size(), text.size());
}

// Hosts that leave a held job behind.
class HeldJobs : public ResidentHostTest {
 protected:
  // A host whose printer `printer` (a device without paper) held the job "page" when its last
  // resident went, and has ended: what the run that removed the resident said.
  std::string leave_a_held_job(int printer) {
    settings_.printers[printer] = "/dev/full";
    auto a = start_resident();
    EXPECT_TRUE(a);
    if (!a) return {};
    pid_t pid = a->host_pid();
    EXPECT_EQ(print_on(*a, printer, "page"), 4);
    a.reset();
    a = LinkClient::connect(folder_);
    EXPECT_TRUE(a);
    if (!a) return {};
    EXPECT_TRUE(eventually([&] { return holds(*a, printer, "No space left on device"); }));
    std::string said;
    EXPECT_EQ(run(*a, "leave", &said), 3);
    a.reset();
    EXPECT_TRUE(eventually([&] { return !alive(pid); }));
    return said;
  }
};

// The last resident goes while a job is held: its caller is told where the job stays, the host
// ends, and the next host holds the job again.
TEST_F(HeldJobs, AHeldJobOutlivesItsHostAndIsNamedAtTheEnd) {
  EXPECT_EQ(leave_a_held_job(0), "leave: 1 job held in " + folder_ +
                                            "/jobs stays there for the next resident host (splc jobs lists them then)\r\n");
  auto b = start_resident();
  ASSERT_TRUE(b);
  auto jobs = jobs_of(*b, 0);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].size, 4u);
  EXPECT_NE(jobs[0].reason.find("No space left on device"), std::string::npos) << jobs[0].reason;
  EXPECT_EQ(act(*b, JobAction::cancel, 0), 1u);
  EXPECT_EQ(run(*b, "leave"), 3);
}

// A job left for a printer the next host is not given is held with that reason, and keeps no
// host running.
TEST_F(HeldJobs, AJobLeftForAPrinterThatIsGoneIsHeld) {
  leave_a_held_job(2);
  settings_.printers[2].clear();
  auto b = start_resident();
  ASSERT_TRUE(b);
  EXPECT_EQ(act(*b, JobAction::retry, 2), 1u);
  EXPECT_TRUE(eventually([&] { return holds(*b, 2, "LPT3 has no printer (DESK_LPT3 is not set)"); }));
  pid_t pid = b->host_pid();
  EXPECT_EQ(run(*b, "leave"), 3);
  b.reset();
  EXPECT_TRUE(eventually([&] { return !alive(pid); }));
}

// A host killed while it prints a job, or while a program still sends one: the next host holds
// both with the reason (nobody can tell what reached the printer) and prints neither unasked.
TEST_F(ResidentHostTest, AHostKilledMidJobLeavesItHeldForTheNext) {
  settings_.printers[0] = "|sleep 30";
  auto a = start_resident();
  ASSERT_TRUE(a);
  pid_t pid = a->host_pid();
  {
    auto p = LinkClient::connect(folder_);
    ASSERT_TRUE(p);
    ASSERT_EQ(print_on(*p, 0, "first"), 5);
  }
  ASSERT_EQ(print_on(*a, 0, "second"), 6);  // its program is still there
  EXPECT_TRUE(eventually([&] {
    auto j = jobs_of(*a, 0);
    return !j.empty() && j[0].state == static_cast<uint8_t>(JobState::printing);
  }));
  kill(pid, SIGKILL);
  EXPECT_TRUE(eventually([&] { return !alive(pid); }));
  a.reset();
  settings_.printers[0] = dir_ + "/lpt1.txt";
  auto b = start_resident();
  ASSERT_TRUE(b);
  auto jobs = jobs_of(*b, 0);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs[0].reason.find("ended while printing it"), std::string::npos) << jobs[0].reason;
  EXPECT_NE(jobs[1].reason.find("incomplete"), std::string::npos) << jobs[1].reason;
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(read_text(dir_ + "/lpt1.txt"), "") << "nothing printed unasked";
  EXPECT_EQ(act(*b, JobAction::retry, 0), 2u);
  EXPECT_TRUE(eventually([&] { return read_text(dir_ + "/lpt1.txt") == "firstsecond"; }))
      << read_text(dir_ + "/lpt1.txt");
  EXPECT_EQ(run(*b, "leave"), 3);
}

TEST_F(ResidentHostTest, APrinterThatIsNotThereAnswersAsOne) {
  auto a = start_resident();
  ASSERT_TRUE(a);
  uint32_t accepted = 9;
  uint8_t st = 0;
  ASSERT_TRUE(a->print(2, "abc", accepted, st));
  EXPECT_EQ(accepted, 0u);
  EXPECT_EQ(st, 0x01) << "time-out";
  EXPECT_EQ(printer_call(*a, 0x00, 2, 'x').ah() & 0x01, 0x01);
  EXPECT_TRUE(jobs_of(*a, 2).empty());
  EXPECT_EQ(run(*a, "leave"), 3);
}

// With nothing to time the host sleeps in one poll; woken, its clock has gone on.
TEST_F(ResidentHostTest, AnIdleHostSleepsAndItsClockCatchesUp) {
  auto a = start_resident();
  ASSERT_TRUE(a);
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
  auto a = start_logging(log);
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
