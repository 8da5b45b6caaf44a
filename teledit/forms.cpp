// The form tables of the title box, the main screen and the record screen.
#include "teledit/forms.h"

#include <cstring>
#include <string_view>

#include "teledit/editor.h"
#include "teledit/texts.h"

namespace teledit {

namespace {

using screen::FormItem;
namespace kind = screen::kind;
constexpr uint8_t kPrintable = 5;  // the field type of every input field

constexpr std::string_view kTop = "#XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX$";
constexpr std::string_view kEmpty = "Y                                         Y";
constexpr std::string_view kTitleLine = "Y    Telephone Book Resident  Editor      Y";
constexpr std::string_view kVersionLine = "Y               Version 1.01              Y";
constexpr std::string_view kNotice1 = "Y      Keeps the directory of TEL.DAT     Y";
constexpr std::string_view kNotice2 = "Y         and of the resident TEL         Y";
constexpr std::string_view kBottom = "&XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX^";
static_assert(kTop.size() == kTemplateWidth && kEmpty.size() == kTemplateWidth && kTitleLine.size() == kTemplateWidth &&
              kVersionLine.size() == kTemplateWidth && kNotice1.size() == kTemplateWidth &&
              kNotice2.size() == kTemplateWidth && kBottom.size() == kTemplateWidth);

void set_line(BoxLine& line, std::string_view text) {
  std::memcpy(line.data(), text.data(), text.size());
  line[text.size()] = 0;
}

FormItem label(int row, int column, uint8_t attribute, const char* text) {
  return {nullptr, kind::kLabel, cell(row, column), attribute, static_cast<uint16_t>(std::strlen(text)), text, nullptr};
}
FormItem label(int row, int column, uint8_t attribute, const char* text, int length) {
  return {nullptr, kind::kLabel, cell(row, column), attribute, static_cast<uint16_t>(length), text, nullptr};
}
FormItem shown(int row, int column, uint8_t attribute, const char* text, int length) {
  return {nullptr, kind::kDisplayOnly, cell(row, column), attribute, static_cast<uint16_t>(length), text, nullptr};
}
FormItem field(int row, int column, uint8_t attribute, char* buffer, int length) {
  return {nullptr, kPrintable, cell(row, column), attribute, static_cast<uint16_t>(length), buffer, buffer};
}

// Links the items of a part one after another; the last goes on to `then`.
template <std::size_t N>
const FormItem* chain(std::array<FormItem, N>& items, const FormItem* then) {
  for (std::size_t i = 0; i + 1 < N; ++i) items[i].next = &items[i + 1];
  items[N - 1].next = then;
  return &items[0];
}

void build_title(Editor& e) {
  Forms& f = e.forms;
  uint8_t b = e.attr.bright;
  f.title_form = {label(6, 19, b, f.top.data()),      label(7, 19, b, f.empty.data()),
                  label(8, 19, b, f.title.data()),    label(9, 19, b, f.empty.data()),
                  label(10, 19, b, f.version.data()), label(11, 19, b, f.empty.data()),
                  label(12, 19, b, f.notice1.data()), label(13, 19, b, f.empty.data()),
                  label(14, 19, b, f.notice2.data()), label(15, 19, b, f.empty.data()),
                  label(16, 19, b, f.bottom.data()),  label(20, 27, e.attr.list, texts::kPressEnter)};
  chain(f.title_form, nullptr);
}

void build_main(Editor& e) {
  const Attributes& a = e.attr;
  e.forms.main_form = {label(1, 30, a.bright, texts::kTitle),
                       label(5, 24, a.label, texts::kEnterLastName),
                       field(5, 42, a.field, e.buf.search_name, kNameMax),
                       label(10, 65, a.key, texts::kDirectorySize),
                       label(11, 65, a.list, e.size_text, kStatusText),
                       label(12, 65, a.text, e.limit_text, kStatusText),
                       label(22, 1, a.bright, e.message_line, kMessageLine),
                       label(25, 28, a.key, texts::kEsc),
                       label(25, 32, a.text, texts::kQuit)};
  chain(e.forms.main_form, nullptr);
}

void build_record(Editor& e) {
  Forms& f = e.forms;
  const Attributes& a = e.attr;
  EditBuffers& b = e.buf;
  f.record_header = label(1, 30, a.bright, texts::kTitle);
  f.existing_name = {label(5, 23, a.list, texts::kLastName), shown(5, 35, a.list, b.last_name, kNameMax),
                     label(7, 24, a.list, texts::kInitials), shown(7, 35, a.list, b.initials, kInitials)};
  f.new_name = {label(5, 23, a.label, texts::kLastName), field(5, 35, a.field, b.last_name, kNameMax),
                label(7, 24, a.label, texts::kInitials), field(7, 35, a.field, b.initials, kInitials)};
  f.phone_label = label(9, 20, a.label, texts::kPhoneNumber);
  static const char* const kDash = "-";
  static const char* const kOpen = "1(";
  static const char* const kClose = ")";
  f.format1 = {field(9, 35, a.field, b.exchange, 3), label(9, 38, a.label, kDash),
               field(9, 39, a.field, b.line_number, 4)};
  f.format2 = {label(9, 35, a.label, kOpen),  field(9, 37, a.field, b.area_code, 3),
               label(9, 40, a.label, kClose), field(9, 41, a.field, b.exchange, 3),
               label(9, 44, a.label, kDash),  field(9, 45, a.field, b.line_number, 4)};
  f.format3 = {field(9, 35, a.field, b.short_number, kShortNumber)};
  f.format4 = {field(9, 35, a.field, b.long_number, kLongNumber)};
  f.record_rest = {label(11, 23, a.label, texts::kExtension), field(11, 35, a.field, b.extension, kExtensionMax),
                   label(13, 24, a.label, texts::kComments),  field(13, 35, a.field, b.comments, kCommentsMax),
                   label(24, 1, a.key, texts::kF1),           label(24, 4, a.text, texts::kChangeFormat),
                   label(25, 1, a.key, texts::kF10),          label(25, 5, a.text, texts::kUpdateDirectory),
                   label(25, 26, a.key, texts::kEsc),         label(25, 30, a.text, texts::kQuit)};
  const FormItem* rest = chain(f.record_rest, nullptr);
  chain(f.format1, rest);
  chain(f.format2, rest);
  chain(f.format3, rest);
  chain(f.format4, rest);
  chain(f.existing_name, &f.phone_label);
  chain(f.new_name, &f.phone_label);
}

}  // namespace

void box_translate(char* text) {
  for (char* c = text; *c; ++c) {
    switch (*c) {
      case 'X': *c = static_cast<char>(0xCD); break;
      case 'Y': *c = static_cast<char>(0xBA); break;
      case '#': *c = static_cast<char>(0xC9); break;
      case '$': *c = static_cast<char>(0xBB); break;
      case '&': *c = static_cast<char>(0xC8); break;
      case '^': *c = static_cast<char>(0xBC); break;
      default: break;
    }
  }
}

void build_forms(Editor& e) {
  Forms& f = e.forms;
  set_line(f.top, kTop);
  set_line(f.empty, kEmpty);
  set_line(f.title, kTitleLine);
  set_line(f.version, kVersionLine);
  set_line(f.notice1, kNotice1);
  set_line(f.notice2, kNotice2);
  set_line(f.bottom, kBottom);
  build_title(e);
  build_main(e);
  build_record(e);
}

void link_record_form(Editor& e, bool existing) {
  Forms& f = e.forms;
  f.record_header.next = existing ? &f.existing_name[0] : &f.new_name[0];
  switch (e.buf.number_format) {
    case 2: f.phone_label.next = &f.format2[0]; break;
    case 3: f.phone_label.next = &f.format3[0]; break;
    case 4: f.phone_label.next = &f.format4[0]; break;
    default: f.phone_label.next = &f.format1[0]; break;
  }
}

}  // namespace teledit
