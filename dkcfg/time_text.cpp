// check_time, parse_time and format_time.
#include "dkcfg/time_text.h"

#include <cstring>

#include "dkcfg/config_block.h"
#include "dkcfg/filespec.h"

namespace dkcfg {

namespace {

constexpr int kHour = 0, kMinute = 3, kAmPm = 5;

int value_or_zero(const char* text, int count) {
  int v = 0;
  return decimal_value(text, count, v) ? v : 0;
}

}  // namespace

int check_time(char* t, char time_format) {
  int lowest = time_format == '2' ? 0 : 1;
  int highest = time_format == '2' ? 23 : 12;
  bool hour_blank = t[kHour] == ' ' && t[kHour + 1] == ' ';
  bool minute_blank = t[kMinute] == ' ' || t[kMinute + 1] == ' ';
  if (hour_blank && t[kMinute] == ' ' && t[kMinute + 1] == ' ') return 1;  // no time
  if (hour_blank || minute_blank) return 0;
  int hour = value_or_zero(t + kHour, 2);
  if (hour < lowest || hour > highest || value_or_zero(t + kMinute, 2) > 59) return 0;
  if (t[kHour] == '0') t[kHour] = ' ';
  if (t[kHour + 1] == ' ') {  // a single digit typed at the left
    t[kHour + 1] = t[kHour];
    t[kHour] = ' ';
  }
  return 1;
}

int parse_time(const char* t) {
  if (t[kHour] == ' ' && t[kHour + 1] == ' ') return kNoAlarmTime;
  int hours = value_or_zero(t + kHour, 2);
  int minutes = value_or_zero(t + kMinute, 2);
  char half = t[kAmPm];
  if ((half == 'A' || half == 'a') && hours == 12) hours = 0;
  if ((half == 'P' || half == 'p') && hours != 12) hours += 12;
  return hours * 60 + minutes;
}

void format_time(char* t, int m, char time_format) {
  int hours = m / 60, minutes = m % 60;
  if (time_format == '2') {
    std::strcpy(t, " h:00");
  } else {
    std::strcpy(t, " h:00pm");
    if (hours > 12) {
      hours -= 12;
    } else if (hours != 12) {
      t[kAmPm] = 'a';
      if (hours == 0) hours = 12;
    }
  }
  t[kHour + 1] = static_cast<char>('0' + hours % 10);
  if (hours / 10 % 10) t[kHour] = static_cast<char>('0' + hours / 10 % 10);
  t[kMinute + 1] = static_cast<char>('0' + minutes % 10);
  if (minutes / 10 % 10) t[kMinute] = static_cast<char>('0' + minutes / 10 % 10);
}

}  // namespace dkcfg
