// The directory record, the one format of the directory in TEL.DAT, in the editor's memory and in
// the resident directory's area: length byte, last name, initials, number format, number,
// extension, comments. Shared by the editor and its companion tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace teledit {

inline constexpr int kMinRecordLength = 12;  // what readers accept; the editor writes 13 to 80
inline constexpr int kMaxRecordLength = 81;
inline constexpr int kNameMax = 20;
inline constexpr int kInitials = 2;
inline constexpr int kExtensionMax = 5;
inline constexpr int kCommentsMax = 28;
inline constexpr int kShortNumber = 5;
inline constexpr int kLongNumber = 20;

// Width of the number text of format 1 (exchange, line), 2 (area, exchange, line), 3 (short)
// and 4 (long); 0 for a format byte a damaged file may hold.
constexpr int number_width(int format) {
  switch (format) {
    case 1: return 7;
    case 2: return 10;
    case 3: return 5;
    case 4: return 20;
    default: return 0;
  }
}

// A record's fields as their bytes. `number` is the format's W bytes exactly as stored (a short
// number may end early with a NUL).
struct RecordFields {
  std::string last_name;
  char initials[kInitials] = {' ', ' '};
  uint8_t format = 1;
  std::string number;
  std::string extension;
  std::string comments;
};

// The fields of a record body (the record from offset 1 on). Nothing is read past the body's
// end, and no field keeps more than its largest length, whatever a damaged record claims; the
// stated lengths still decide where the next field starts.
RecordFields read_fields(const uint8_t* body, std::size_t body_size);

// The body bytes (record length L - 1 of them) of a record with these fields; the number is
// taken at the format's width, padded with zero bytes.
std::vector<uint8_t> body_bytes(const RecordFields& fields);

// The text of a stored short number: up to its NUL.
std::string short_number_text(const std::string& number);

}  // namespace teledit

namespace teledit {

inline constexpr int kListingWidth = 80;

// The 80-column listing line: name (with ", " and the initials unless they are two spaces) in
// 25 columns, the number in the form of its format in 21, the extension in 5, a space, the
// comments in 28.
std::string listing_line(const RecordFields& fields);

}  // namespace teledit
