// validate_key's seven types, and change_number_format through all four formats.
#include <cstring>

#include "teledit/editor.h"
#include "teledit/field_types.h"
#include "teledit/number_format.h"
#include "tests/teledit/teledit_fixture.h"

namespace teledit::test {
namespace {

// The key is wider than a byte, so 80h to FFh stay positive numbers, and the upper limits of types
// 5 and 6 can be tested against them.
struct KeyCase {
  uint8_t type;
  int16_t key;
  const char* refusal;  // null: accepted
};

TEST(ValidateKey, AcceptsOrRefusesByType) {
  const KeyCase cases[] = {
      {1, '0', nullptr},
      {1, '9', nullptr},
      {1, 'a', "Digit only field."},
      {2, 'f', nullptr},
      {2, 'F', nullptr},
      {2, 'g', "Hex only field."},
      {3, 'z', nullptr},
      {3, '-', "Alpha-Numeric only field"},
      {4, 'Q', nullptr},
      {4, '1', "Alpha only field"},
      {5, ' ', nullptr},
      {5, '~', nullptr},
      {5, 0x7F, "Printable character only field."},
      {5, 0x82, "Printable character only field."},
      {6, 0x01, nullptr},
      {6, 0x80, "ASCII character only field."},
      {6, 0xFF, "ASCII character only field."},
      {7, 0xFF, nullptr},
      {8, 'a', "Unknown field type"},
      {63, '1', "Unknown field type"},
  };
  for (const KeyCase& c : cases) {
    int16_t key = c.key;
    // The marker shows that an accepted key leaves the message pointer alone; the local copy of
    // the key shows whether validate_key changed it.
    const char* message = "untouched";
    int accepted = validate_key(&key, c.type, &message);
    EXPECT_EQ(accepted != 0, c.refusal == nullptr) << int(c.type) << " " << c.key;
    EXPECT_EQ(key, c.key) << "no case folding";
    EXPECT_STREQ(message, c.refusal ? c.refusal : "untouched") << int(c.type) << " " << c.key;
  }
}

// strcpy adds the ending zero but checks no size, so the text must fit the field.
void set(char* buffer, const char* text) { std::strcpy(buffer, text); }

TEST(ChangeNumberFormat, CarriesTheNumberRoundAllFormats) {
  EditBuffers b;
  b.number_format = 1;
  set(b.raw_number, "5551234");
  set(b.exchange, "555");
  set(b.line_number, "1234");

  change_number_format(b);
  EXPECT_EQ(b.number_format, 2);
  EXPECT_STREQ(b.area_code, "") << "no digits before the last seven";
  EXPECT_STREQ(b.exchange, "555");
  EXPECT_STREQ(b.line_number, "1234");

  set(b.area_code, "312");  // typed into the area code field
  // The area code typed in makes the number 3125551234, of which format 3 shows the last five
  // digits.
  change_number_format(b);
  EXPECT_EQ(b.number_format, 3);
  EXPECT_STREQ(b.short_number, "51234");

  // Going on from five digits still brings back all ten, so format 3 must not lose the ones it
  // does not show.
  change_number_format(b);
  EXPECT_EQ(b.number_format, 4);
  EXPECT_STREQ(b.long_number, "3125551234");

  set(b.long_number, "3125551234          ");  // as the form editor gives the field back
  // The trailing blanks must not count among the last seven characters, or the exchange and line
  // number would come out blank.
  change_number_format(b);
  EXPECT_EQ(b.number_format, 1);
  EXPECT_STREQ(b.exchange, "555");
  EXPECT_STREQ(b.line_number, "1234");
}

TEST(ChangeNumberFormat, ShortNumbersAlignRight) {
  EditBuffers b;
  b.number_format = 3;
  set(b.short_number, "  12 ");
  // The blanks round 12 are dropped first. The line number is then filled with blanks on the left
  // to four characters, while the short number is written back without any.
  change_number_format(b);
  EXPECT_STREQ(b.raw_number, "12");
  EXPECT_STREQ(b.line_number, "  12");
  EXPECT_STREQ(b.exchange, "") << "two characters leave the exchange alone";
  EXPECT_STREQ(b.short_number, "12");
}

}  // namespace
}  // namespace teledit::test
