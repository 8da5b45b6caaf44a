// The directory as vCards (3.0 or 4.0, UTF-8): one card per entry with N (the last name, the
// initials as given names "A.B."), FN, TEL with the number as the entry shows it and its
// extension (3.0: "555-1234 x12"; 4.0: a tel: address with ";ext=12"), and NOTE for the
// comments. Cards are read from address books too: versions 2.1 to 4.0, folded lines, escapes,
// quoted-printable, several cards to a file; a card with several numbers gives one entry each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "teledit/record.h"

namespace telcsv {

// One content line added to `out`, folded at 75 octets without cutting a UTF-8 character, each
// physical line ended by CR LF.
void put_folded_line(std::string& out, const std::string& line);

// `version` 3 or 4.
std::string write_vcards(const std::vector<teledit::RecordFields>& records, int version);

// An entry read from a card, and where the card began.
struct CardEntry {
  teledit::RecordFields fields;
  int card = 0;  // from 1
  int line = 0;  // of its BEGIN
};

// The entries of every card; each card that cannot be stored adds a message to `errors`.
void read_vcards(std::string_view text, std::vector<CardEntry>& entries, std::vector<std::string>& errors);

}  // namespace telcsv
