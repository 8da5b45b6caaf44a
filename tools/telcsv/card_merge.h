// A card of an address book folder as the sync sees it: every property as it was found (its
// lines, folding and line ends kept), the few a directory entry maps to (N, FN, the card's first
// TEL, NOTE), the entry those give, and the card with only them rewritten for a changed entry, so
// that everything else on the card (e-mail, addresses, other numbers, UID) stays byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "teledit/record.h"

namespace telcsv {

struct CardProperty {
  std::string raw;    // as found: its physical lines with their line ends
  std::string line;   // unfolded, without the line end
  std::string name;   // in capitals, without its group ("TEL" of "item1.TEL")
  bool main = false;  // a property of the file's first card itself, not of a card nested in it
};

struct CardText {
  std::vector<CardProperty> properties;
  std::string line_end = "\r\n";  // the one the file uses, for lines the sync writes
  int version = 3;                // 4 for a 4.0 card; 2.1 and 3.0 cards are written as 3.0
};

CardText parse_card(std::string_view text);

// The entry a card maps to, read from N, FN, the first TEL and NOTE as an import reads a card.
// `mapped`: the card gives an entry at all (else `reason`); `holdable`: the directory can take it
// as a new entry (a card without a number gives an entry, but is not one to add).
struct CardMapping {
  bool mapped = false;
  bool holdable = false;
  teledit::RecordFields fields;
  std::string reason;
};
CardMapping card_entry(const CardText& card);

// The card with the properties of `fields` that differ from what it maps to now rewritten (a
// changed name: N and FN; the number or extension: the mapped TEL, its type kept; the comments:
// NOTE), a missing one added before END, a note the entry no longer has removed (a number it no
// longer has leaves an empty TEL); the rest as found.
std::string merged_card(const CardText& card, const teledit::RecordFields& fields);

// A new 3.0 card of an entry, with this UID.
std::string new_card(const teledit::RecordFields& fields, const std::string& uid);

}  // namespace telcsv
