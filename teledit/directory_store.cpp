// Limit, loading, saving, unpacking, storing and deleting records.
#include "teledit/directory_store.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "screen/text_output.h"
#include "screen/video.h"
#include "teledit/directory_file.h"
#include "teledit/editor.h"
#include "teledit/fatal_error.h"
#include "teledit/texts.h"

namespace teledit {

namespace {

constexpr int kSavingRow = 22;

// Copies `n` bytes of `from` into `to` and ends it with a NUL.
void copy_text(char* to, const char* from, std::size_t n) {
  std::memcpy(to, from, n);
  to[n] = 0;
}
void copy_text(char* to, const std::string& from) { copy_text(to, from.data(), from.size()); }

// Cuts the trailing spaces off a buffer; its new length.
std::size_t trim_trailing(char* s) {
  std::size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
  return n;
}

// A number part at its field's width (the field gives it whole; a shorter text is padded).
std::string by_width(const char* buffer, std::size_t width) {
  std::string s(buffer, strnlen(buffer, width));
  s.resize(width, ' ');
  return s;
}

// The list differs from TEL.DAT. The last save's result no longer describes it; a failed save's
// message stays on the main screen until the next change.
void mark_changed(Editor& e) {
  e.changed = true;
  e.message_line[0] = 0;
}

}  // namespace

void load_directory(Editor& e) {
  LoadResult r = load_records(e.m, kDirectoryFile, e.dir, e.limit);
  if (r == LoadResult::bad_length || r == LoadResult::too_large) {
    screen::clear_screen(e.screen);
    screen::set_cursor(e.screen, 1, 1);
    fatal_error(e, r == LoadResult::bad_length ? texts::kDataError : texts::kTooLarge);
  }
  e.changed = false;
}

void save_directory(Editor& e) {
  if (e.dir.empty()) return;
  auto show_saving = [&e] {
    screen::fill_window(e.screen, kSavingRow, 1, kSavingRow, 80, e.attr.text);
    screen::put_text_attr(e.screen, kSavingRow, 1, e.attr.bright, texts::kSaving);
  };
  auto write = [&e](uint16_t handle) { return write_records(e.m, handle, e.dir); };
  if (!replace_file(e.m, ReplaceNames{}, write, show_saving)) {
    std::strcpy(e.message_line, texts::kNotSaved);
    return;
  }
  e.changed = false;
  update_resident(e);
}

void unpack_record(Editor& e, bool existing) {
  EditBuffers& b = e.buf;
  std::strcpy(b.last_name, b.search_name);
  for (char* text : {b.initials, b.raw_number, b.area_code, b.exchange, b.line_number, b.short_number, b.long_number,
                     b.extension, b.comments})
    text[0] = 0;
  b.number_format = 1;
  if (!existing || !e.current) return;

  RecordFields f = read_fields(e.current->body, e.current->body_size());
  copy_text(b.last_name, f.last_name);
  copy_text(b.initials, f.initials, kInitials);
  // A format byte outside 1..4 (a damaged file) has no number: it is shown as an empty long one.
  b.number_format = number_width(f.format) ? f.format : 4;
  copy_text(b.raw_number, f.number);
  const char* n = f.number.data();
  switch (f.format) {
    case 1:
      copy_text(b.exchange, n, 3);
      copy_text(b.line_number, n + 3, 4);
      break;
    case 2:
      copy_text(b.area_code, n, 3);
      copy_text(b.exchange, n + 3, 3);
      copy_text(b.line_number, n + 6, 4);
      break;
    case 3: copy_text(b.short_number, n, kShortNumber); break;
    case 4: copy_text(b.long_number, n, kLongNumber); break;
    default: break;
  }
  copy_text(b.extension, f.extension);
  copy_text(b.comments, f.comments);
}

void store_record(Editor& e) {
  EditBuffers& b = e.buf;
  RecordFields f;
  f.last_name.assign(b.last_name, trim_trailing(b.last_name));
  f.extension.assign(b.extension, trim_trailing(b.extension));
  f.comments.assign(b.comments, trim_trailing(b.comments));
  f.initials[0] = b.initials[0] ? b.initials[0] : ' ';
  f.initials[1] = b.initials[0] && b.initials[1] ? b.initials[1] : ' ';
  f.format = b.number_format;
  switch (f.format) {
    case 1: f.number = by_width(b.exchange, 3) + by_width(b.line_number, 4); break;
    case 2: f.number = by_width(b.area_code, 3) + by_width(b.exchange, 3) + by_width(b.line_number, 4); break;
    case 3: f.number = std::string(b.short_number, std::strlen(b.short_number)); break;
    default: f.number = by_width(b.long_number, kLongNumber); break;
  }
  std::vector<uint8_t> body = body_bytes(f);
  auto length = static_cast<uint8_t>(body.size() + 1);

  if (!e.current) {
    e.current = e.dir.insert(length, f.last_name.data(), static_cast<int>(f.last_name.size()), f.initials);
  } else if (e.current->length != length) {
    e.dir.resize(e.current, length);
  }
  std::memcpy(e.current->body, body.data(), body.size());
  mark_changed(e);
  std::strcpy(b.search_name, b.last_name);
}

void delete_record(Editor& e) {
  if (!e.current) return;
  e.dir.remove(e.current);
  e.current = nullptr;
  mark_changed(e);
}

}  // namespace teledit
