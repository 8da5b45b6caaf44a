// The 365-byte settings block that a configurable program carries in its program file, found by
// its signature: field offsets and the little helpers that read and write its fields.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace dkcfg {

inline constexpr uint16_t kBlockSize = 365;
using ConfigBlock = std::array<uint8_t, kBlockSize>;

// Offsets from the first byte of the signature; 16-bit numbers are little-endian and signed,
// texts are zero-terminated inside their fields.
namespace field {
inline constexpr uint16_t kSignature = 0x000;                // 6: the signature and a zero
inline constexpr uint16_t kIdentText = 0x006;                // 70
inline constexpr uint16_t kReminderFile = 0x04C;             // 80
inline constexpr uint16_t kAttrPrompts = 0x09C;
inline constexpr uint16_t kAttrFkeyLines = 0x09D;
inline constexpr uint16_t kAttrInputFields = 0x09E;
inline constexpr uint16_t kAttrTitles = 0x09F;
inline constexpr uint16_t kAttrStatusFields = 0x0A0;
inline constexpr uint16_t kAttrBackground = 0x0A1;
inline constexpr uint16_t kAttrTitleScreen = 0x0A2;          // never edited
inline constexpr uint16_t kAttrRemindersFor = 0x0A3;
inline constexpr uint16_t kAttrDisplayDate = 0x0A4;
inline constexpr uint16_t kAttrFutureReminders = 0x0A5;
inline constexpr uint16_t kAttrPriorReminders = 0x0A6;
inline constexpr uint16_t kAttrMatchingReminders = 0x0A7;
inline constexpr uint16_t kAttrCalendarDays = 0x0A8;
inline constexpr uint16_t kAttrCalendarMatchingDay = 0x0A9;
inline constexpr uint16_t kAttrCalendarTitles = 0x0AA;
inline constexpr uint16_t kAttrHelpMessages = 0x0AB;
inline constexpr uint16_t kAttrErrorMessages = 0x0AC;
inline constexpr uint16_t kReserved = 0x0AD;                 // 2, written back unchanged
inline constexpr uint16_t kLinesPerPage = 0x0AF;             // 16-bit
inline constexpr uint16_t kCompressedPrint = 0x0B1;          // letter and zero
inline constexpr uint16_t kDoublePrint = 0x0B3;
inline constexpr uint16_t kLinesPerInch = 0x0B5;
inline constexpr uint16_t kFormFeed = 0x0B7;
inline constexpr uint16_t kPrintoutFile = 0x0B9;             // 80
inline constexpr uint16_t kOrganizerFlag = 0x109;            // 16-bit
inline constexpr uint16_t kAdvanceNotice = 0x10B;            // 16-bit
inline constexpr uint16_t kReminderType = 0x10D;             // letter and zero
inline constexpr uint16_t kAutoDelete = 0x10F;
inline constexpr uint16_t kKeepHistory = 0x111;
inline constexpr uint16_t kHelpFile = 0x113;                 // 80
inline constexpr uint16_t kDateFormat = 0x163;               // one byte each from here
inline constexpr uint16_t kTimeFormat = 0x164;
inline constexpr uint16_t kSound = 0x165;
inline constexpr uint16_t kTelAlarms = 0x166;
inline constexpr uint16_t kAlarmLead = 0x167;                // 16-bit
inline constexpr uint16_t kAlarmTime = 0x169;                // 16-bit, minutes; 1441 none
inline constexpr uint16_t kViewMode = 0x16B;                 // 16-bit
}  // namespace field

inline constexpr uint16_t kTextField = 80;  // width of the three file-name fields
inline constexpr int kNoAlarmTime = 1441;

inline int get16(const ConfigBlock& b, uint16_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }
inline void set16(ConfigBlock& b, uint16_t at, int value) {
  b[at] = static_cast<uint8_t>(value);
  b[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline const char* text_at(const ConfigBlock& b, uint16_t at) { return reinterpret_cast<const char*>(&b[at]); }
inline char* text_at(ConfigBlock& b, uint16_t at) { return reinterpret_cast<char*>(&b[at]); }

}  // namespace dkcfg
