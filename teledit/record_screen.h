// The record screen: the first record whose last name begins with the search text, stepping
// through the other matches, changing, deleting, copying a record, or filling in a new one.
#pragma once

namespace teledit {

struct Editor;

// The first entry whose name begins with search_name (n bytes) becomes the current entry, with
// the next-match flag; false and no current entry when none does.
struct MatchFlags {
  bool next = false;
  bool previous = false;
};
bool find_first_match(Editor& e, int n, MatchFlags& flags);

// From the main screen with the trimmed search_name of length n > 0.
void edit_record_screen(Editor& e, int n);

// The refusal tone of every screen of the editor.
void refusal_tone(Editor& e);

}  // namespace teledit
