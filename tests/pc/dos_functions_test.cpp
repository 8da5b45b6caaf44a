// Every function number of interrupt 21h under every DOS version: a number the version lacks
// answers as that version answers a function it does not have, and from DOS 2 on every function
// it has is answered.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "pc/calls/dos_calls.h"
#include "pc/headless/headless_pc.h"

namespace pc {
namespace {

using headless::HeadlessPc;

// The functions this DOS answers and the version each came with (as DOS documents them, not read
// from the dispatcher).
struct Functions {
  uint8_t first, last;
  uint8_t major, minor;
};
constexpr Functions kAnswered[] = {
    {0x00, 0x02, 1, 0},  {0x05, 0x0C, 1, 0}, {0x0E, 0x10, 1, 0}, {0x14, 0x16, 1, 0}, {0x19, 0x1A, 1, 0},
    {0x21, 0x25, 1, 0},  {0x27, 0x2A, 1, 0}, {0x2C, 0x2C, 1, 0},
    // The transfer address, version, Ctrl-Break and vector queries are answered under DOS 1 too.
    {0x2F, 0x30, 1, 0},  {0x33, 0x33, 1, 0}, {0x35, 0x35, 1, 0},
    {0x31, 0x31, 2, 0},  {0x36, 0x36, 2, 0}, {0x39, 0x4A, 2, 0}, {0x4C, 0x4C, 2, 0}, {0x4E, 0x51, 2, 0},
    {0x56, 0x57, 2, 0},  {0x5B, 0x5B, 2, 0}, {0x62, 0x62, 3, 0}, {0x68, 0x68, 3, 30},
};

bool answered(uint8_t function, uint8_t major, uint8_t minor) {
  for (const Functions& f : kAnswered)
    if (function >= f.first && function <= f.last) return (major << 8 | minor) >= (f.major << 8 | f.minor);
  return false;
}

struct Version {
  uint8_t major, minor;
};
constexpr Version kVersions[] = {{1, 0}, {2, 0}, {3, 0}, {3, 30}};

// One call of `function` on a PC of its own. DS:DX and ES:DI point at 200h bytes of '$': a text
// that ends at once, a name too long to be one (no file is touched), a file control block of an
// invalid drive. AL as given, BX = 0 (standard input), CX = DX = 0; a key line waits for the
// input functions. An end of the program counts as an answer.
Regs call(const Version& v, uint8_t function, uint8_t al) {
  MachineConfig config;
  config.dos_major = v.major;
  config.dos_minor = v.minor;
  HeadlessPc pc(config);
  Machine& m = pc.machine();
  pc.type("x\r");
  // A drive the call meets has no folder: not ready, which the program's own handler fails
  // rather than leave DOS to ask.
  dos_set_vector(m, 0x24, m.install_entry(m.near_alloc(8), [](Machine&, Regs& c, FarPtr) { c.set_al(3); }));
  const FarPtr scratch = m.near_alloc(0x200);
  m.mem().fill(scratch, '$', 0x200);
  Regs r;
  r.ax = static_cast<uint16_t>(function << 8 | al);
  r.ds = r.es = scratch.seg;
  r.dx = r.di = r.si = scratch.off;
  r.bp = 0x1234;
  try {
    m.int86(0x21, r);
  } catch (const ProgramEnd&) {
  }
  return r;
}

TEST(DosFunctions, EachNumberAnswersUnderEachVersionAsThatDosDoes) {
  for (const Version& v : kVersions) {
    for (int n = 0; n < 256; ++n) {
      const auto function = static_cast<uint8_t>(n);
      char where[48];
      std::snprintf(where, sizeof where, "DOS %d.%02d, function %02Xh", v.major, v.minor, n);
      SCOPED_TRACE(where);
      if (answered(function, v.major, v.minor)) {
        // Under DOS 1 a function it lacks changes only AL: an answer looks the same.
        if (v.major < 2) continue;
        Regs r = call(v, function, 0x00);
        EXPECT_FALSE(r.ax == 0x0001 && r.carry()) << "answered as no function";
        continue;
      }
      Regs r = call(v, function, 0x5A);
      if (v.major >= 2) {
        EXPECT_EQ(r.ax, 0x0001) << "invalid function";
        EXPECT_TRUE(r.carry());
      } else {
        EXPECT_EQ(r.ax, function << 8) << "AL cleared, nothing else";
        EXPECT_FALSE(r.carry());
      }
      EXPECT_EQ(r.bx, 0);
      EXPECT_EQ(r.cx, 0);
      EXPECT_EQ(r.bp, 0x1234);
      EXPECT_EQ(r.ds, r.es);
      EXPECT_EQ(r.dx, r.di);
    }
  }
}

}  // namespace
}  // namespace pc
