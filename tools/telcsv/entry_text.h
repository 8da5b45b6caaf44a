// A directory entry as address books hold it: last name, initials, the number written as the
// entry shows it on screen, extension and comments, all in code page 437. From such texts a
// record is made by the editor's rules, its number format chosen by the number's shape.
#pragma once

#include <string>

#include "teledit/record.h"

namespace telcsv {

struct EntryText {
  std::string last_name;
  std::string initials;
  std::string number;
  std::string extension;
  std::string comments;
};

// The number as the editor lists it, without the blanks after it; empty when it has no digits
// or other characters at all.
std::string shown_number(const teledit::RecordFields& f);

EntryText entry_text(const teledit::RecordFields& f);

// The record of an entry: names trimmed and in capitals, each text within its length, the
// number's format from its shape (1(AAA)EEE-LLLL format 2, EEE-LLLL format 1, up to 5
// characters format 3, up to 20 format 4; a longer number loses its blanks, dashes, dots,
// parentheses and slashes if that makes it fit). False with the reason.
bool entry_record(const EntryText& e, teledit::RecordFields& f, std::string& reason);

// Capitals of the letters that have them in code page 437 (a to z, and ü, é, ä, å, ç, æ, ö, ñ).
std::string capitals(std::string s);

}  // namespace telcsv
