// What the viewer's tests share: a temporary folder mapped as drive C:, documents written into it,
// and the viewer run on a headless PC with a key script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pageman/viewer.h"
#include "pageman/window_layout.h"
#include "pc/headless/headless_pc.h"
#include "pc/machine/keyboard.h"
#include "tests/support/test_folder.h"

namespace pageman::test {

using pc::headless::HeadlessPc;

// A topic as the document fixture writes it: a heading line with its '~', then its lines.
struct TopicText {
  std::string heading;
  std::vector<std::string> lines;
  char volume = 'A';
};

// A document in the form the viewer reads; the positions are those of the heading lines.
struct DocumentFiles {
  std::string contents;                 // NAME.CON
  std::string lookup;                   // NAME.LUT
  std::vector<std::string> volumes;     // NAME.QTA, NAME.QTB ...
  std::vector<uint32_t> positions;      // of each topic in its volume
};

// One contents entry a topic ("heading ........ 1"), the topics in their volumes, each volume
// and the contents ending with an end mark.
DocumentFiles make_document(const std::vector<TopicText>& topics);
// A lookup entry: bytes 0-3 unused, the volume letter, bits 16-23, then bits 0-15 of the position.
std::string lookup_entry_bytes(char volume, uint32_t position);
// Topics "Topic 1" ... "Topic n", each with `lines` numbered lines, all in volume A.
std::vector<TopicText> numbered_topics(int n, int lines);
// `count` numbered lines of the form "<prefix> line <n>".
std::vector<std::string> numbered_lines(const std::string& prefix, int count);

class ViewerTest : public ::testing::Test {
 protected:
  // A fresh PC (the config gives adapter and video mode) with drive C: on the folder.
  HeadlessPc& make_pc(const pc::MachineConfig& config = {});
  HeadlessPc& pc() { return *pc_; }

  void write_file(const std::string& name, const std::string& bytes);
  void remove_file(const std::string& name);
  void write_document(const DocumentFiles& doc, const std::string& name = "DOC");
  std::string read_file(const std::string& name) const;

  // Runs the viewer with the command tail (as DOS keeps it, with its leading blank).
  int run(const std::string& tail = " DOC");
  // Runs `body` on a viewer whose document files ("DOC") are open as far as they exist, with the
  // contents and the lookup table read: for tests of single routines.
  void run_routines(const std::function<void(Viewer&)>& body);

  // Runs `check` when the viewer next waits for a key.
  void then(std::function<void()> check) { pc_->action(std::move(check)); }

  // A sentinel in a cell of the display: it stays until something draws that cell again.
  void mark_cell(int row, int column);
  bool cell_marked(int row, int column) const;

  // The screen row from `column`, `count` cells, as UTF-8.
  std::string at(int row, int column, int count) const { return pc_->text(row, column, count); }

  test_support::TestFolder folder_{"pageman-test"};
  std::unique_ptr<HeadlessPc> pc_;
};

// Keys as the viewer's user types them.
namespace key {
inline constexpr pc::KeyStroke kEsc = pc::keys::kEsc, kEnter = pc::keys::kEnter, kDown = pc::keys::kDown,
                               kUp = pc::keys::kUp, kPgDn = pc::keys::kPgDn, kPgUp = pc::keys::kPgUp,
                               kLeft = pc::keys::kLeft, kRight = pc::keys::kRight, kHome = pc::keys::kHome,
                               kEnd = pc::keys::kEnd;
pc::KeyStroke f(int n);
pc::KeyStroke digit(char c);
}  // namespace key

// Columns of the text display in this build.
inline constexpr int kTextColumn = kWide ? 1 : 10;
inline constexpr int kTextWidth = kWide ? 79 : 60;

}  // namespace pageman::test
