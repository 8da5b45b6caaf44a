// The configurator's own screen services: video modes, one cell's attribute, trailing blanks.
#include <gtest/gtest.h>

#include <cstring>

#include "../screen_rig.h"
#include "screen/dkcfg_services.h"
#include "screen/text_output.h"

namespace screen {
namespace {

using namespace testing;

TEST(DkcfgServices, VideoModes) {
  Rig r({pc::Adapter::colour, 3});
  EXPECT_EQ(get_video_mode(r.s), 3);
  set_video_mode(r.s, 1);
  EXPECT_EQ(get_video_mode(r.s), 1);
  EXPECT_EQ(r.pc.columns(), 40);
}

TEST(DkcfgServices, GetAttributeOnEveryAdapter) {
  for (pc::MachineConfig config :
       {pc::MachineConfig{pc::Adapter::colour, 3}, pc::MachineConfig{pc::Adapter::monochrome, 7},
        pc::MachineConfig{pc::Adapter::colour, 3, true}}) {
    Rig r(config);
    set_attributes(r.s, 4, 9, 0x9E, 1);
    uint32_t reads = r.m().crt_status_reads();
    EXPECT_EQ(get_attribute(r.s, 4, 9), 0x9E);
    EXPECT_EQ(get_attribute(r.s, 4, 10), 0x07);
    EXPECT_EQ(r.m().crt_status_reads() > reads, config.adapter == pc::Adapter::colour && !config.multitasking_shadow);
    EXPECT_TRUE(r.m().interrupts_enabled());
  }
}

TEST(DkcfgServices, TrimRightCutsBlanksOnly) {
  struct Case {
    const char* text;
    const char* trimmed;
    int length;
  };
  const Case cases[] = {
      {"DK.EXE   ", "DK.EXE", 6}, {"   ", "", 0}, {"", "", 0}, {"a b", "a b", 3}, {"tab\t ", "tab\t", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, c.text);
    EXPECT_EQ(trim_right(buffer), c.length);
    EXPECT_STREQ(buffer, c.trimmed);
    for (std::size_t i = std::strlen(c.trimmed); i < std::strlen(c.text); ++i) EXPECT_EQ(buffer[i], 0);
  }
}

}  // namespace
}  // namespace screen
