// validate_key: every field code, what it accepts, how it changes the key, the word it writes.
#include <gtest/gtest.h>

#include <cstdio>

#include "dkcfg/validate_key.h"
#include "dkcfg_fixture.h"
#include "screen/text_output.h"
#include "screen/video.h"
#include "tests/support/test_name.h"

namespace dkcfg::testing {
namespace {

struct KeyCase {
  uint8_t code;
  char key;
  bool accepted;
  char entered;          // the key after the call
  const char* message;   // on refusal; null for none
  const char* written;   // at the cursor on accept; null for nothing
};

class ValidateKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ValidateKey, AcceptsChangesAndWrites) {
  const KeyCase& c = GetParam();
  Rig rig;
  rig.inside([&](Dkcfg& d) {
    screen::put_text(d.screen, 5, 10, "..........");
    screen::set_cursor(d.screen, 5, 10);
    int16_t key = c.key;
    const char* message = "untouched";
    int result = validate_key(d, &key, c.code, &message);
    EXPECT_EQ(result != 0, c.accepted);
    EXPECT_EQ(key, c.entered);
    if (!c.accepted) {
      if (c.message) EXPECT_STREQ(message, c.message);
      else EXPECT_EQ(message, nullptr);
    }
    std::string expect = c.written ? std::string(c.written) : "";
    expect += std::string("..........").substr(expect.size());
    EXPECT_EQ(rig.pc.text(4, 9, 10), expect);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ValidateKey,
    ::testing::Values(
        KeyCase{0x01, '7', true, '7', nullptr, nullptr}, KeyCase{0x01, ' ', true, ' ', nullptr, nullptr},
        KeyCase{0x01, 'a', false, 'a', "Only numbers are allowed at this position.", nullptr},
        KeyCase{0x03, 'q', true, 'q', nullptr, nullptr},
        KeyCase{0x03, '-', false, '-', "Alpha-Numeric only field", nullptr},
        KeyCase{0x04, 'Q', true, 'Q', nullptr, nullptr}, KeyCase{0x04, '1', false, '1', "Alpha only field", nullptr},
        KeyCase{0x05, '~', true, '~', nullptr, nullptr},
        KeyCase{0x05, 0x7F, false, 0x7F, "Printable character only field.", nullptr},
        KeyCase{0x06, 0x01, true, 0x01, nullptr, nullptr},
        KeyCase{0x06, static_cast<char>(0x80), false, static_cast<char>(0x80), "ASCII character only field.", nullptr},
        KeyCase{0x07, static_cast<char>(0xE1), true, static_cast<char>(0xE1), nullptr, nullptr},
        KeyCase{0x09, 'P', true, 'p', nullptr, nullptr},
        KeyCase{0x09, 'x', false, 'x', "Only a/p are allowed at this position.", nullptr},
        KeyCase{0x0A, ':', true, ':', nullptr, nullptr}, KeyCase{0x0A, ' ', true, ' ', nullptr, nullptr},
        KeyCase{0x0A, '\\', true, '\\', nullptr, nullptr},
        KeyCase{0x0A, '~', false, '~', "~ is not a valid filespec character.", nullptr},
        KeyCase{0x0A, '*', false, '*', "* is not a valid filespec character.", nullptr},
        KeyCase{0x0A, '#', false, '#', "# is not a valid filespec character.", nullptr},
        KeyCase{0x0A, '/', false, '/', "/ is not a valid filespec character.", nullptr},
        KeyCase{0x0C, 'y', true, 'Y', nullptr, "Yes"}, KeyCase{0x0C, 'N', true, 'N', nullptr, "No "},
        KeyCase{0x0C, 'x', false, 'X', "Only Y/N are allowed at this postion.", nullptr},
        KeyCase{0x0D, 'm', true, 'M', nullptr, "Magenta"}, KeyCase{0x0D, 'b', true, 'B', nullptr, "Blue   "},
        KeyCase{0x0D, 'k', false, 'K', "Please choose N, B, G, C, R, M, Y, or W.", nullptr},
        KeyCase{0x0E, '8', true, '8', nullptr, nullptr}, KeyCase{0x0E, ' ', true, ' ', nullptr, nullptr},
        KeyCase{0x0E, '7', false, '7', "Please chose 6, 8, or a blank for default.", nullptr},
        KeyCase{0x0F, 's', true, 'S', nullptr, "Single day"}, KeyCase{0x0F, 'd', true, 'D', nullptr, "Daily     "},
        KeyCase{0x0F, 'e', false, 'E', "Please choose either S, D, W, M, or Y.", nullptr},
        KeyCase{0x10, '2', true, '2', nullptr, "24"}, KeyCase{0x10, '1', true, '1', nullptr, "12"},
        KeyCase{0x10, '3', false, '3', "Please choose either 12 hour or 24 hour format.", nullptr},
        KeyCase{0x11, 'M', true, 'm', nullptr, "mm-dd-yy"}, KeyCase{0x11, 'y', true, 'y', nullptr, "yy-mm-dd"},
        KeyCase{0x11, 'T', false, 't', "Please choose either m, d, or y.", nullptr},
        KeyCase{0x12, 'a', true, 'A', nullptr, "All  "}, KeyCase{0x12, 'w', true, 'W', nullptr, "Week "},
        KeyCase{0x12, 'x', false, 'X', "Please choose either T, D, W, M, or A.", nullptr},
        KeyCase{0x91, '0', true, '0', nullptr, nullptr},
        KeyCase{0x91, ' ', false, ' ', "Only numbers are allowed at this position.", nullptr},
        KeyCase{0x02, 'a', false, 'a', nullptr, nullptr}, KeyCase{0x13, 'a', false, 'a', nullptr, nullptr}),
    [](const auto& info) {  // code0A_key_x, or code0A_key_0x2A for a key that is no letter or digit
      const KeyCase& c = info.param;
      std::string key(1, c.key);
      char hex[8];
      char code[8];
      if (test_support::test_name(key) != key) {
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<uint8_t>(c.key));
        key = hex;
      }
      std::snprintf(code, sizeof code, "code%02X", c.code);
      return std::string(code) + "_key_" + key;
    });

TEST(ValidateKey, WithInsertOnAChoiceWordIsNotWritten) {
  Rig rig;
  rig.inside([&](Dkcfg& d) {
    screen::put_text(d.screen, 5, 10, "None   ");
    screen::set_cursor(d.screen, 5, 10);
    d.screen.indicator_flags = 0x80;
    int16_t key = 'b';
    const char* message = nullptr;
    EXPECT_NE(validate_key(d, &key, 0x0D, &message), 0);
    EXPECT_EQ(key, 'B');
    EXPECT_EQ(rig.pc.text(4, 9, 7), "None   ");
  });
}

TEST(ValidateKey, TheFilespecMessageKeepsTheLastRefusedCharacter) {
  Rig rig;
  rig.inside([&](Dkcfg& d) {
    int16_t key = '*';
    const char* first = nullptr;
    validate_key(d, &key, 0x0A, &first);
    key = 'a';
    const char* none = nullptr;
    EXPECT_NE(validate_key(d, &key, 0x0A, &none), 0);
    EXPECT_STREQ(first, "* is not a valid filespec character.");
  });
}

}  // namespace
}  // namespace dkcfg::testing
