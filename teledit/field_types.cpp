// validate_key: one switch on the field type, each case testing the key against its ranges.
#include "teledit/field_types.h"

#include "teledit/texts.h"

namespace teledit {

namespace {
bool in(int16_t k, char low, char high) { return k >= low && k <= high; }
}  // namespace

int validate_key(int16_t* key, uint8_t type, const char** message) {
  int16_t k = *key;
  const char* refusal = nullptr;
  switch (type) {
    case 1:
      if (in(k, '0', '9')) return 1;
      refusal = texts::kDigitOnly;
      break;
    case 2:
      if (in(k, '0', '9') || in(k, 'A', 'F') || in(k, 'a', 'f')) return 1;
      refusal = texts::kHexOnly;
      break;
    case 3:
      if (in(k, '0', '9') || in(k, 'A', 'Z') || in(k, 'a', 'z')) return 1;
      refusal = texts::kAlphaNumericOnly;
      break;
    case 4:
      if (in(k, 'A', 'Z') || in(k, 'a', 'z')) return 1;
      refusal = texts::kAlphaOnly;
      break;
    case 5:
      if (k >= 0x20 && k <= 0x7E) return 1;
      refusal = texts::kPrintableOnly;
      break;
    case 6:
      if (k < 0x80) return 1;
      refusal = texts::kAsciiOnly;
      break;
    case 7: return 1;
    default: refusal = texts::kUnknownType; break;
  }
  *message = refusal;
  return 0;
}

}  // namespace teledit
