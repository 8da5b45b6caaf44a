// Code page 437 output on its way to a redirected stream, and command-line words on their way in.
#include "pc/host/host_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pc::host {
namespace {

std::string convert_in_pieces(std::initializer_list<std::string> pieces) {
  HostText t;
  std::string out;
  for (const std::string& p : pieces) out += t.convert(reinterpret_cast<const uint8_t*>(p.data()), p.size());
  return out + t.finish();
}

TEST(HostText, RedirectedStreamText) {
  struct Case {
    const char* name;
    std::initializer_list<std::string> pieces;
    std::string text;
  } cases[] = {
      {"CR LF becomes LF", {"one\r\ntwo\r\n"}, "one\ntwo\n"},
      {"CR LF split between writes", {"one\r", "\ntwo"}, "one\ntwo"},
      {"a lone CR stays", {"50%\rdone"}, "50%\rdone"},
      {"a CR at the very end stays", {"end\r"}, "end\r"},
      {"CR CR LF", {"a\r\r\n"}, "a\r\n"},
      {"bytes from 80h are UTF-8", {"Gr\x81\xE1" "e \xCD\xBB"}, "Grüße ═╗"},
      {"control bytes stay control bytes", {"\t\f\x07\x1a"}, "\t\f\x07\x1a"},
      {"last glyph", {"\xFF"}, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(convert_in_pieces(c.pieces), c.text) << c.name;
}

TEST(HostText, GlyphsCoverControlCodes) {
  std::string s;
  append_glyph(s, 0x01);
  append_glyph(s, 0x00);
  append_glyph(s, 0x7F);
  EXPECT_EQ(s, "☺ ⌂");
}

TEST(HostText, CommandLineWords) {
  EXPECT_EQ(to_cp437("TEL.DAT"), "TEL.DAT");
  EXPECT_EQ(to_cp437("Grüße"), "Gr\x81\xE1" "e");
  EXPECT_EQ(to_cp437("a€b"), "a?b");
}

}  // namespace
}  // namespace pc::host
