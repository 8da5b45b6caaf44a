// The alarm-time text "hh:mmam" (hour right-aligned, all digits blank for no time) and its
// conversions to and from minutes after midnight.
#pragma once

namespace dkcfg {

inline constexpr int kAlarmTextLength = 7;

// 1 when the text is a time in the format's hours ('2' for 0-23, else 1-12) or no time at all;
// right-aligns a valid hour in place.
int check_time(char* text, char time_format);
// Minutes after midnight, or 1441 when the hour is blank.
int parse_time(const char* text);
// " h:mm" in the 24-hour format '2', else " h:mmam" / " h:mmpm".
void format_time(char* text, int minutes, char time_format);

}  // namespace dkcfg
