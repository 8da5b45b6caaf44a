// check_filespec and the decimal reading the configurator's texts share.
#include "dkcfg/filespec.h"

#include <cstring>
#include <string_view>

#include "pc/calls/dos_calls.h"
#include "screen/dkcfg_services.h"

namespace dkcfg {

namespace {

constexpr std::string_view kAllowed =
    ".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$&#@!%'\\`()-{}_/";
constexpr std::size_t kLongestDirectory = 66;
constexpr int kNameLength = 8, kExtensionWithPoint = 4;

bool allowed(char c) { return c != 0 && kAllowed.find(c) != std::string_view::npos; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Each directory name: at most 8 characters before a point and 3 after it.
bool valid_path(std::string_view path) {
  int counter = 0;
  for (char c : path) {
    if (c == '\\') {
      counter = 0;
    } else if (c == '.') {
      counter = 5;
    } else {
      if (++counter > kNameLength || !allowed(c)) return false;
    }
  }
  return true;
}

bool valid_name_shape(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  std::size_t point = name.find('.');
  if (point == std::string_view::npos) return name.size() <= static_cast<std::size_t>(kNameLength);
  if (point > static_cast<std::size_t>(kNameLength)) return false;
  if (name.size() - point > static_cast<std::size_t>(kExtensionWithPoint)) return false;
  return name.find('.', point + 1) == std::string_view::npos;
}

}  // namespace

bool decimal_value(const char* text, int count, int& value) {
  int i = 0;
  while (i < count && text[i] == ' ') ++i;
  if (i == count || text[i] < '0' || text[i] > '9') return false;
  value = 0;
  for (; i < count && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return true;
}

int check_filespec(pc::Machine& m, char* filespec, std::string& dir, std::string& name) {
  screen::trim_right(filespec);
  std::size_t blanks = std::strspn(filespec, " ");
  if (blanks) std::memmove(filespec, filespec + blanks, std::strlen(filespec + blanks) + 1);

  bool valid = true;
  bool dos1 = pc::dos_version(m).major < 2;
  dir.clear();
  name.clear();

  char* rest = filespec;
  if (filespec[0] != 0 && filespec[1] == ':') {
    char letter = upper(filespec[0]);
    dir = {letter, ':'};
    name = dir;
    rest = filespec + 2;
    if (letter < 'A') valid = false;
  } else {
    dir = {static_cast<char>('A' + pc::dos_get_drive(m)), ':'};
  }

  if (char* backslash = std::strrchr(rest, '\\')) {
    if (backslash != rest) dir.append(rest, backslash);
    else dir += '\\';
    rest = backslash + 1;
  }

  if (dir.size() > kLongestDirectory) valid = false;
  else if (dir.size() > 2 && dos1) valid = false;  // paths came with DOS 2
  if (valid) valid = valid_path(std::string_view(dir).substr(2));
  if (valid) valid = valid_name_shape(rest);

  if (valid) {
    std::size_t length = std::strlen(rest);
    for (std::size_t i = 0; i < length && valid; ++i) {
      if (allowed(rest[i])) continue;
      if (rest[i] == ':' && i == length - 1 && length > 1) rest[i] = 0;  // a device: PRN: is PRN
      else valid = false;
    }
  }
  if (valid) name += rest;
  return valid ? 1 : 0;
}

}  // namespace dkcfg
