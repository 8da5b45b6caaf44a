// The source of a document as its author writes it: plain UTF-8 text with a few @-directives
// for the contents' introduction, section titles and topics (the format is described in
// docs/pagedoc.md). Reading it gives the lines in code page 437, each with its line number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pagedoc {

// Something in the source the viewer could not show, at its line (from 1) and, for a character,
// its column: the character's place in the source line, from 1 (0: the line as a whole).
struct Problem {
  int line;
  std::string reason;
  int column = 0;
};

struct TextLine {
  int line;
  std::string bytes;  // code page 437, tabs expanded
};

enum class ContentsKind { introduction, section, topic };

// A line of the contents, in the order of the source.
struct ContentsLine {
  ContentsKind kind;
  int line;
  std::string text;  // introduction and section lines
  int topic = -1;    // index into Source::topics for a topic's entry
};

struct Topic {
  int line = 0;                // of its @topic directive
  std::string menu;            // the entry in the menu (code page 437)
  std::string page;            // printed after the dot leader, may be empty
  bool in_section = false;     // entries under a section title are indented
  std::vector<TextLine> text;  // the heading line first
};

struct Source {
  std::vector<ContentsLine> contents;
  std::vector<Topic> topics;
};

// Reads the source; what cannot be read is added to `problems`.
Source read_source(std::string_view utf8, std::vector<Problem>& problems);

}  // namespace pagedoc
