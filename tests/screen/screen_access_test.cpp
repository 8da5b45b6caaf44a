// How the library reaches display memory: the access descriptor for each adapter and
// environment, the retrace waits, and the display updates every change asks for.
#include <gtest/gtest.h>

#include "pc/machine/address_map.h"
#include "screen/screen_access.h"
#include "screen/text_output.h"
#include "screen_rig.h"

namespace screen {
namespace {

using namespace testing;

TEST(ScreenInfo, BufferAndMethodForEachAdapter) {
  struct Case {
    const char* name;
    pc::MachineConfig config;
    bool bios_waits_for_display_enable;
    uint16_t seg;
    uint8_t method;
    uint16_t bytes_per_row;
  };
  const Case cases[] = {
      {"monochrome", {pc::Adapter::monochrome, 7}, false, 0xB000, kPlainAccess, 160},
      {"colour 80 columns", {pc::Adapter::colour, 3}, false, 0xB800, kRetraceAccess, 160},
      {"colour mode 2", {pc::Adapter::colour, 2}, false, 0xB800, kRetraceAccess, 160},
      {"colour 40 columns", {pc::Adapter::colour, 1}, false, 0xB800, kPlainAccess, 80},
      {"enhanced", {pc::Adapter::enhanced_colour, 3}, false, 0xB800, kPlainAccess, 160},
      {"enhanced asking for waits", {pc::Adapter::enhanced_colour, 3}, true, 0xB800, kRetraceAccess, 160},
      {"colour under a multitasker", {pc::Adapter::colour, 3, true}, false, pc::kShadowVideoSeg, kShadowAccess, 160},
      {"monochrome under a multitasker",
       {pc::Adapter::monochrome, 7, true},
       false,
       pc::kShadowVideoSeg,
       kShadowAccess,
       160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.config);
    if (c.bios_waits_for_display_enable) r.m().mem().write8(pc::bios_data(pc::bda::kEgaInfo), 0x64);
    ScreenAccess a = screen_info(r.s);
    EXPECT_EQ(a.buffer, (pc::FarPtr{c.seg, 0}));
    EXPECT_EQ(a.method, c.method);
    EXPECT_EQ(a.bytes_per_row, c.bytes_per_row);
  }
}

TEST(ScreenInfo, FollowsAModeChangedBehindItsBack) {
  Rig r({pc::Adapter::colour, 3});
  EXPECT_EQ(screen_info(r.s).method, kRetraceAccess);
  pc::video_set_mode(r.m(), 1);
  ScreenAccess a = screen_info(r.s);
  EXPECT_EQ(a.method, kPlainAccess);
  EXPECT_EQ(a.bytes_per_row, 80);
  put_text(r.s, 2, 1, "x");  // row 2 of a 40-column screen
  EXPECT_EQ(r.m().mem().read8({0xB800, 80}), 'x');
}

TEST(RetraceWaits, StatusPortIsReadBeforeEveryAccessOnlyOnTheAdapterThatNeedsIt) {
  struct Case {
    const char* name;
    pc::MachineConfig config;
    bool waits;
  };
  const Case cases[] = {
      {"colour", {pc::Adapter::colour, 3}, true},
      {"enhanced", {pc::Adapter::enhanced_colour, 3}, false},
      {"monochrome", {pc::Adapter::monochrome, 7}, false},
      {"shadow buffer", {pc::Adapter::colour, 3, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.config);
    struct Op {
      const char* name;
      int accesses;
      std::function<void()> run;
    };
    char text[16];
    uint8_t raw[16];
    const Op ops[] = {
        {"put_text", 5, [&] { put_text(r.s, 1, 1, "ABCDE"); }},
        {"put_text_attr", 3, [&] { put_text_attr(r.s, 1, 1, 0x1F, "ABC"); }},
        {"fill_window", 6, [&] { fill_window(r.s, 1, 1, 2, 3, 0x07); }},
        {"set_attributes", 4, [&] { set_attributes(r.s, 1, 1, 0x70, 4); }},
        {"get_text", 7, [&] { get_text(r.s, 1, 1, text, 7); }},
        {"save_cells", 9, [&] { save_cells(r.s, 1, 1, raw, 9); }},
        {"restore_cells", 9, [&] { restore_cells(r.s, 1, 1, raw, 9); }},
        {"put_char", 1, [&] { put_char(r.s, 1, 1, 'Z'); }},
    };
    for (const Op& op : ops) {
      SCOPED_TRACE(op.name);
      uint32_t before = r.m().crt_status_reads();
      op.run();
      uint32_t reads = r.m().crt_status_reads() - before;
      if (c.waits) EXPECT_GE(reads, static_cast<uint32_t>(op.accesses));
      else EXPECT_EQ(reads, 0u);
      EXPECT_TRUE(r.m().interrupts_enabled());
    }
  }
}

TEST(UpdateDisplay, EveryChangeNamesItsBytesAndReadsNameNone) {
  uint8_t raw[161] = {};
  char text[81];
  struct Case {
    const char* name;
    std::function<void(Screen&)> run;
    std::vector<VideoSpy::Update> updates;
  };
  const Case cases[] = {
      {"put_text, linear", [](Screen& s) { put_text(s, 1, 161, "AB"); }, {{{0xB800, 320}, 2}}},
      {"put_text, empty", [](Screen& s) { put_text(s, 5, 5, ""); }, {}},
      {"put_text_attr", [](Screen& s) { put_text_attr(s, 2, 5, 0x1E, "xyz"); }, {{{0xB800, 168}, 3}}},
      {"set_attributes", [](Screen& s) { set_attributes(s, 1, 1, 0x70, 4); }, {{{0xB800, 1}, 4}}},
      {"put_char", [](Screen& s) { put_char(s, 3, 3, 'Q'); }, {{{0xB800, 324}, 1}}},
      {"restore_cells, row 25", [&](Screen& s) { restore_cells(s, 25, 1, raw, 160); }, {{{0xB800, 3840}, 80}}},
      {"restore_cells, odd count", [&](Screen& s) { restore_cells(s, 1, 2, raw, 3); }, {{{0xB800, 2}, 2}}},
      {"fill_window", [](Screen& s) { fill_window(s, 2, 3, 4, 5, 0x07); }, {{{0xB800, 164}, 163}}},
      {"fill_window, no width", [](Screen& s) { fill_window(s, 2, 5, 4, 4, 0x07); }, {}},
      {"get_text", [&](Screen& s) { get_text(s, 1, 1, text, 80); }, {}},
      {"save_cells", [&](Screen& s) { save_cells(s, 1, 1, raw, 160); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    VideoSpy spy(r.m());
    c.run(r.s);
    EXPECT_EQ(spy.updates, c.updates);
  }
}

TEST(UpdateDisplay, ShadowBufferReachesTheDisplayOnlyThroughTheUpdateCall) {
  for (bool swallow : {false, true}) {
    SCOPED_TRACE(swallow ? "updates kept from the BIOS" : "updates reach the BIOS");
    Rig r({pc::Adapter::colour, 3, true});
    VideoSpy spy(r.m(), swallow);
    fill_window(r.s, 1, 1, 1, 10, 0x1F);
    put_text(r.s, 1, 1, "HELLO");
    EXPECT_EQ(r.m().mem().read8({pc::kShadowVideoSeg, 0}), 'H');
    EXPECT_EQ(r.m().mem().read8({pc::kShadowVideoSeg, 1}), 0x1F);
    EXPECT_EQ(r.text(1, 1, 5), swallow ? "     " : "HELLO");
    EXPECT_EQ(r.attr(1, 1), swallow ? 0x07 : 0x1F);
    ASSERT_EQ(spy.updates.size(), 2u);
    EXPECT_EQ(spy.updates[1], (VideoSpy::Update{{pc::kShadowVideoSeg, 0}, 5}));
  }
}

TEST(UpdateDisplay, EachOperationAsksForTheBufferAfresh) {
  Rig r;
  VideoSpy spy(r.m());
  put_text(r.s, 1, 1, "A");
  put_char(r.s, 1, 2, 'B');
  fill_window(r.s, 2, 1, 2, 2, 0x07);
  EXPECT_EQ(spy.shadow_queries, 3);
}

}  // namespace
}  // namespace screen
