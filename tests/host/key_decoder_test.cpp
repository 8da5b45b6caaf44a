// Terminal bytes into PC key strokes.
#include "pc/host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc::host {
namespace {

using keys::function_key;
constexpr uint8_t kShift = shift::kLeftShift, kCtrl = shift::kCtrl, kAlt = shift::kAlt;

struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyStroke> strokes;
};

std::vector<KeyStroke> decode(const std::string& bytes) {
  StringSource src(bytes);
  std::vector<KeyStroke> out = decode_keys(src, 0);
  EXPECT_TRUE(src.used_up());
  return out;
}

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::vector<KeyStroke> got = decode(c.bytes);
    ASSERT_EQ(got.size(), c.strokes.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].code(), c.strokes[i].code()) << c.name << " key " << i;
      EXPECT_EQ(got[i].shifts, c.strokes[i].shifts) << c.name << " key " << i;
    }
  }
}

TEST(KeyDecoder, FunctionKeysInEveryTerminalsForm) {
  check({
      {"F1 xterm", "\x1bOP", {function_key(1)}},
      {"F4 xterm", "\x1bOS", {function_key(4)}},
      {"F1 rxvt", "\x1b[11~", {function_key(1)}},
      {"F5", "\x1b[15~", {function_key(5)}},
      {"F6", "\x1b[17~", {function_key(6)}},
      {"F9", "\x1b[20~", {function_key(9)}},
      {"F10", "\x1b[21~", {function_key(10)}},
      {"F1 Linux console", "\x1b[[A", {function_key(1)}},
      {"F5 Linux console", "\x1b[[E", {function_key(5)}},
      {"Shift-F1", "\x1b[1;2P", {function_key(1, kShift)}},
      {"Ctrl-F10", "\x1b[21;5~", {function_key(10, kCtrl)}},
      {"Alt-F4", "\x1b[1;3S", {function_key(4, kAlt)}},
      {"F11 has no PC key", "\x1b[23~", {}},
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  check({
      {"Up", "\x1b[A", {keys::kUp}},
      {"Up application mode", "\x1bOA", {keys::kUp}},
      {"Down", "\x1b[B", {keys::kDown}},
      {"Right", "\x1b[C", {keys::kRight}},
      {"Left", "\x1bOD", {keys::kLeft}},
      {"Home xterm", "\x1b[H", {keys::kHome}},
      {"Home tmux", "\x1b[1~", {keys::kHome}},
      {"Home rxvt", "\x1b[7~", {keys::kHome}},
      {"End xterm", "\x1bOF", {keys::kEnd}},
      {"End tmux", "\x1b[4~", {keys::kEnd}},
      {"Ins", "\x1b[2~", {keys::kIns}},
      {"Del", "\x1b[3~", {keys::kDel}},
      {"PgUp", "\x1b[5~", {keys::kPgUp}},
      {"PgDn", "\x1b[6~", {keys::kPgDn}},
      {"Ctrl-Home", "\x1b[1;5H", {keys::kCtrlHome}},
      {"Ctrl-End", "\x1b[1;5F", {keys::kCtrlEnd}},
      {"Ctrl-PgUp", "\x1b[5;5~", {{0x84, 0, kCtrl}}},
      {"Ctrl-Left", "\x1b[1;5D", {{0x73, 0, kCtrl}}},
      {"Ctrl-Up is Up: the PC has no such key", "\x1b[1;5A", {keys::kUp}},
      {"Shift-Down", "\x1b[1;2B", {{0x50, 0, kShift}}},
      {"Shift-Tab", "\x1b[Z", {keys::kShiftTab}},
      {"keypad Enter", "\x1bOM", {keys::kEnter}},
  });
}

TEST(KeyDecoder, ControlCharacters) {
  check({
      {"Enter", "\r", {keys::kEnter}},
      {"Tab", "\t", {keys::kTab}},
      {"Backspace as DEL", "\x7f", {keys::kBackspace}},
      {"Backspace as BS", "\b", {keys::kBackspace}},
      {"Ctrl-C", "\x03", {keys::kCtrlC}},
      {"Ctrl-A", "\x01", {keys::ctrl('a')}},
      {"Ctrl-J", "\n", {keys::ctrl('j')}},
      {"Ctrl-backslash", "\x1c", {{0x2B, 0x1C, kCtrl}}},
  });
}

TEST(KeyDecoder, EscAndAlt) {
  check({
      {"lone Esc", "\x1b", {keys::kEsc}},
      {"Esc twice", "\x1b\x1b", {keys::kEsc, keys::kEsc}},
      {"Esc before a sequence", "\x1b\x1b[A", {keys::kEsc, keys::kUp}},
      {"Alt-x", "\x1bx", {keys::alt('x')}},
      {"Alt-1",
       "\x1b" "1",
       {keys::alt('1')}},
      {"Alt-Shift-X", "\x1bX", {keys::alt('x', kShift)}},
      {"Alt-Shift-B",
       "\x1b" "B",
       {keys::alt('b', kShift)}},
      {"Alt-Shift-O alone", "\x1bO", {keys::alt('o', kShift)}},
      {"Esc then a sign is two keys", "\x1b.", {keys::kEsc, keys::from_char('.')}},
      {"Esc then Enter", "\x1b\r", {keys::kEsc, keys::kEnter}},
  });
  EXPECT_EQ(decode("\x1bX")[0].code(), 0x2D00);
}

TEST(KeyDecoder, TypedCharacters) {
  check({
      {"letters", "aZ", {keys::from_char('a'), keys::from_char('Z')}},
      {"umlaut", "\xc3\xa4", {{0, 0x84}}},
      {"capital umlaut", "\xc3\x84", {{0, 0x8E}}},
      {"box drawing", "\xe2\x95\x90", {{0, 0xCD}}},
      {"not in the code page",
       "\xe2\x82\xac" "a",
       {keys::from_char('a')}},
      {"a cut-off character", "\xc3", {}},
  });
}

TEST(KeyDecoder, SequencesWithoutAKeyAreDropped) {
  check({
      {"bracketed paste start", "\x1b[200~x", {keys::from_char('x')}},
      {"device attributes answer", "\x1b[?1;2cy", {keys::from_char('y')}},
      {"two keys in one read", "\x1b[A\x1b[B", {keys::kUp, keys::kDown}},
      {"a key then Esc", "x\x1b", {keys::from_char('x'), keys::kEsc}},
      {"sequence cut short", "\x1b[1;", {}},
  });
}

// Parameters too long for any key never wrap round into a real key.
TEST(KeyDecoder, OverlongParametersDropTheSequence) {
  check({
      {"2^32 + 3 is not Del", "\x1b[4294967299~x", {keys::from_char('x')}},
      {"2^32 + 21 is not F10", "\x1b[4294967317~", {}},
      {"a long modifier is not Ctrl", "\x1b[1;4294967301Hx", {keys::from_char('x')}},
      {"many leading zeros still read as Del", "\x1b[0003~", {keys::kDel}},
      {"a hundred digits", "\x1b[" + std::string(100, '9') + "~y", {keys::from_char('y')}},
  });
}

// A source whose bytes arrive in two reads: the rest of a sequence comes after a wait.
class SlowSource : public ByteSource {
 public:
  SlowSource(std::string first, std::string later) : first_(std::move(first)), later_(std::move(later)) {}
  int next(int timeout_ms) override {
    if (pos_ < first_.size()) return static_cast<unsigned char>(first_[pos_++]);
    if (timeout_ms == 0 || later_pos_ >= later_.size()) return -1;
    return static_cast<unsigned char>(later_[later_pos_++]);
  }

 private:
  std::string first_, later_;
  std::size_t pos_ = 0, later_pos_ = 0;
};

TEST(KeyDecoder, RestOfASequenceMayComeLater) {
  SlowSource split("\x1b", "[21~");
  std::vector<KeyStroke> got = decode_keys(split, 50);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code(), 0x4400);

  // Bytes after the sequence wait for the next call: only the sequence itself is waited for.
  SlowSource two("a", "b");
  got = decode_keys(two, 50);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].ascii, 'a');
}

}  // namespace
}  // namespace pc::host
