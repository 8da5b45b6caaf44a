// Break and critical-error capture: the vectors taken and given back under each DOS version,
// breaks ignored, and device failures turned into failed DOS calls with the reason recorded.
#include <gtest/gtest.h>

#include "../screen_rig.h"
#include "pc/dos/dos.h"
#include "pc/calls/dos_calls.h"
#include "screen/break_handlers.h"
#include "tests/support/test_folder.h"

namespace screen {
namespace {

using namespace testing;
namespace keys = pc::keys;

// Watches DOS: the vector functions called, with the interrupt flag at each call.
class DosSpy {
 public:
  struct Call {
    uint8_t function;
    uint8_t vector;
    bool interrupts;
    friend bool operator==(const Call&, const Call&) = default;
  };
  explicit DosSpy(pc::Machine& m) : m_(m), previous_(m.vector(0x21)) {
    pc::FarPtr at = m.near_alloc(8);
    m.install_entry(at, [this](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
      if (r.ah() == 0x25 || r.ah() == 0x35) calls.push_back({r.ah(), r.al(), mm.interrupts_enabled()});
      mm.call_far(previous_, r);
    });
    m.set_vector(0x21, at);
  }
  ~DosSpy() { m_.set_vector(0x21, previous_); }
  std::vector<Call> calls;

 private:
  pc::Machine& m_;
  pc::FarPtr previous_;
};

TEST(BreakHandlers, VectorsAreTakenIntoTheProgramsMemoryAndGivenBack) {
  for (uint8_t major : {1, 2, 3}) {
    SCOPED_TRACE(::testing::Message() << "DOS " << int{major});
    pc::MachineConfig config;
    config.dos_major = major;
    Rig r(config);
    pc::Machine& m = r.m();
    const pc::FarPtr before[] = {m.vector(0x1B), m.vector(0x23), m.vector(0x24)};
    DosSpy spy(m);
    install_break_handlers(r.s);
    for (uint8_t n : {0x1B, 0x23, 0x24}) {
      EXPECT_EQ(m.vector(n).seg, m.process().data_seg) << int{n};
      EXPECT_TRUE(m.is_entry(m.vector(n)));
    }
    EXPECT_EQ(m.vector(0x1B), m.vector(0x23));
    EXPECT_NE(m.vector(0x23), m.vector(0x24));
    EXPECT_TRUE(m.interrupts_enabled());
    remove_break_handlers(r.s);
    EXPECT_EQ(m.vector(0x1B), before[0]);
    EXPECT_EQ(m.vector(0x23), before[1]);
    EXPECT_EQ(m.vector(0x24), before[2]);
    EXPECT_TRUE(m.interrupts_enabled());

    // DOS 1 has no function 35h: the table is read directly.
    std::vector<DosSpy::Call> expected;
    if (major >= 2)
      for (uint8_t n : {0x1B, 0x23, 0x24}) expected.push_back({0x35, n, false});
    for (uint8_t n : {0x1B, 0x23, 0x24}) expected.push_back({0x25, n, false});
    for (uint8_t n : {0x24, 0x23, 0x1B}) expected.push_back({0x25, n, false});
    EXPECT_EQ(spy.calls, expected);
  }
}

TEST(BreakHandlers, CtrlBreakAndCtrlCAreIgnored) {
  // With 23h returning at once DOS reads on after Ctrl-C; with 1Bh taken over DOS never hears of
  // Ctrl-Break, and the word the BIOS leaves for it reads as a null key (two zeros).
  struct Case {
    pc::KeyStroke k;
    int zeros;
  } cases[] = {{keys::kCtrlBreak, 2}, {keys::kCtrlC, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.k.scan});
    Rig r;
    r.pc.key(c.k);
    r.pc.key(keys::from_char('x'));
    int zeros = 0;
    int code = r.pc.run([&](pc::Machine& m) {
      install_break_handlers(r.s);
      uint8_t ch;
      while ((ch = pc::dos_read_key(m)) == 0) ++zeros;
      remove_break_handlers(r.s);
      return ch;
    });
    EXPECT_EQ(code, 'x');
    EXPECT_EQ(zeros, c.zeros);
  }
}

TEST(BreakHandlers, CriticalErrorsAreRecordedAndTheDosCallUnwound) {
  struct Case {
    const char* name;
    uint8_t info;  // AH as DOS passes it
    uint8_t code;  // DI
    int word;
  };
  const Case cases[] = {
      {"write-protected diskette", 0x01, 0x00, 0x0100},
      {"drive not ready", 0x00, 0x02, 0x0102},
      {"printer out of paper", 0x80, 0x09, 0x0009},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    install_break_handlers(r.s);
    EXPECT_EQ(pc::critical_error(r.m(), c.info, 1, c.code), pc::CriticalAction::unwind);
    EXPECT_EQ(take_critical_error(r.s), c.word);
    EXPECT_EQ(take_critical_error(r.s), 0);
    remove_break_handlers(r.s);
  }
}

TEST(BreakHandlers, AFailingDriveMakesTheDosCallFail) {
  test_support::TestFolder folder("screen-break");
  Rig r;
  r.pc.map_drive('A', folder.root());
  r.pc.set_fault('A', pc::DriveFault::not_ready);
  install_break_handlers(r.s);
  pc::DosResult opened = pc::dos_open(r.m(), "A:DK.EXE", 0);
  int word = take_critical_error(r.s);
  remove_break_handlers(r.s);
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(opened.value & 0xFF, 0xFF);  // AL = FFh, the program's own registers otherwise
  EXPECT_EQ(word, 0x0102);
}

}  // namespace
}  // namespace screen
