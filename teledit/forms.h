// The editor's forms: the title box, the main screen and the record screen, whose name and
// number parts are re-linked for the eight combinations of new or existing record and number
// format. Built once the attribute set is chosen.
#pragma once

#include <array>

#include "screen/form.h"

namespace teledit {

struct Editor;

inline constexpr int kTemplateWidth = 43;
using BoxLine = std::array<char, kTemplateWidth + 1>;

struct Forms {
  // The seven title-box texts, box letters until box_translate.
  BoxLine top, empty, title, version, notice1, notice2, bottom;

  std::array<screen::FormItem, 12> title_form{};
  std::array<screen::FormItem, 9> main_form{};

  // The record form: header, the two name parts, the phone label, the four number parts, and
  // the common rest.
  screen::FormItem record_header{};
  std::array<screen::FormItem, 4> existing_name{};
  std::array<screen::FormItem, 4> new_name{};
  screen::FormItem phone_label{};
  std::array<screen::FormItem, 3> format1{};
  std::array<screen::FormItem, 6> format2{};
  std::array<screen::FormItem, 1> format3{};
  std::array<screen::FormItem, 1> format4{};
  std::array<screen::FormItem, 10> record_rest{};
};

// Replaces the template letters X, Y, #, $, & and ^ by the double-line box characters.
void box_translate(char* text);

// Fills in every form with its items and their attributes from the editor's set.
void build_forms(Editor& e);

// Links the record form for the current number format and for an existing or a new record.
void link_record_form(Editor& e, bool existing);

// The cell number of row, column (from 1) on the 80-column screen.
constexpr uint16_t cell(int row, int column) { return static_cast<uint16_t>((row - 1) * 80 + column); }

}  // namespace teledit
