// The screen renderer's bytes played into a terminal emulator (libvterm): after every draw, each
// cell the emulator shows must have the character and the look the PC's cell asks for, and the
// cursor its place, on terminal types with and without colours, big and small.
#include "pc/host/terminal/screen_renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pc/host/host_text.h"
#include "pc/machine/cp437.h"

namespace pc::host {
namespace {

constexpr int kRows = 25, kCols = 80;
using Cells = std::vector<uint8_t>;

// A terminal emulator fed with everything the renderer writes.
class Emulator {
 public:
  Emulator(int rows, int columns) : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    out_ = open_memstream(&buffer_, &size_);
  }
  ~Emulator() {
    std::fclose(out_);
    std::free(buffer_);
    vterm_free(vt_);
  }
  FILE* out() { return out_; }
  // Plays what was written since the last call; returns it.
  std::string play() {
    std::fflush(out_);
    std::string bytes(buffer_ + played_, size_ - played_);
    played_ = size_;
    vterm_input_write(vt_, bytes.data(), bytes.size());
    return bytes;
  }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  int rows_, columns_;
  VTerm* vt_;
  VTermScreen* screen_;
  FILE* out_;
  char* buffer_ = nullptr;
  std::size_t size_ = 0, played_ = 0;
};

// Terminal colour numbers as the emulator reports them; -1 for the terminal's own colour.
int colour_of(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
}

std::string utf8_of(const VTermScreenCell& c) {
  std::string s;
  append_utf8(s, c.chars[0] ? static_cast<char32_t>(c.chars[0]) : U' ');
  return s;
}

// Every cell of the screen's visible part, and the cursor, as the emulator shows them.
void expect_shown(const Emulator& e, const Cells& screen, Palette palette, int visible_rows, int visible_columns,
                  const std::string& what) {
  for (int r = 0; r < visible_rows; ++r)
    for (int c = 0; c < visible_columns; ++c) {
      const uint8_t* cell = &screen[(static_cast<std::size_t>(r) * kCols + c) * 2];
      CellLook want = look_of(cell[1], false, palette);
      std::string glyph;
      append_glyph(glyph, want.blank ? ' ' : cell[0]);
      VTermScreenCell got = e.cell(r, c);
      SCOPED_TRACE(what + ": row " + std::to_string(r) + " column " + std::to_string(c));
      ASSERT_EQ(utf8_of(got), glyph);
      PairColours colours = want.pair ? pair_colours(palette, want.pair) : PairColours{-1, -1};
      ASSERT_EQ(colour_of(got.bg, false), colours.background);
      ASSERT_EQ(got.attrs.reverse != 0, want.reverse);
      ASSERT_EQ(got.attrs.underline != 0, want.underline);
      if (glyph == " ") continue;  // a blank's other looks cannot be seen
      ASSERT_EQ(colour_of(got.fg, true), colours.foreground);
      ASSERT_EQ(got.attrs.bold != 0, want.bold);
      ASSERT_EQ(got.attrs.blink != 0, want.blink);
    }
}

void put(Cells& s, int row, int col, const std::string& text, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t at = (static_cast<std::size_t>(row) * kCols + col + i) * 2;
    s[at] = static_cast<uint8_t>(text[i]);
    s[at + 1] = attr;
  }
}

Cells filled(uint8_t attr) {
  Cells s(kRows * kCols * 2);
  for (int r = 0; r < kRows; ++r) put(s, r, 0, std::string(kCols, ' '), attr);
  return s;
}

// A framed form on a blue screen, its fields black on grey.
Cells form() {
  Cells s = filled(0x17);
  put(s, 1, 2, "\xC9" + std::string(74, '\xCD') + "\xBB", 0x1F);
  for (int r = 2; r < 21; ++r) {
    put(s, r, 2, "\xBA", 0x1F);
    put(s, r, 77, "\xBA", 0x1F);
  }
  put(s, 21, 2, "\xC8" + std::string(74, '\xCD') + "\xBC", 0x1F);
  for (int i = 0; i < 8; ++i) {
    put(s, 3 + 2 * i, 5, "Label " + std::to_string(i), 0x1E);
    put(s, 3 + 2 * i, 20, std::string(30, ' '), 0x70);
    put(s, 3 + 2 * i, 20, "Value " + std::to_string(i), 0x70);
  }
  put(s, 24, 0, " F1 Help   Esc Quit" + std::string(61, ' '), 0x70);
  return s;
}

ScreenImage image_of(const Cells& s, CellPosition cursor = {3, 20}, bool visible = true) {
  return {s.data(), kRows, kCols, false, cursor, visible, false};
}

struct Started {
  std::unique_ptr<TerminalType> type;  // kept while the renderer draws with it
  std::unique_ptr<TerminfoVariables> variables;
  std::unique_ptr<ScreenRenderer> renderer;
  Palette palette;
};

Started start(Emulator& e, const char* term) {
  auto type = std::make_unique<TerminalType>(read_terminal_type(term));
  EXPECT_TRUE(type->known) << term;
  auto variables = std::make_unique<TerminfoVariables>();
  auto r = ScreenRenderer::start(e.out(), *type, *variables);
  EXPECT_NE(r, nullptr) << term;
  r->resize(e.rows(), e.columns());
  Palette p = r->palette();
  return {std::move(type), std::move(variables), std::move(r), p};
}

TEST(ScreenRenderer, EveryDrawShowsTheScreenOnEachKindOfTerminal) {
  for (const char* term : {"xterm-256color", "xterm", "vt100", "linux"}) {
    SCOPED_TRACE(term);
    Emulator e(kRows, kCols);
    auto [type, variables, r, palette] = start(e, term);
    Cells screen = form();
    struct Step {
      const char* what;
      void (*change)(Cells&);
    };
    const Step steps[] = {
        {"first draw", [](Cells&) {}},
        {"a character typed", [](Cells& s) { put(s, 5, 26, "X", 0x70); }},
        {"a field cleared", [](Cells& s) { put(s, 7, 20, std::string(30, ' '), 0x70); }},
        {"a row's end in another colour", [](Cells& s) { put(s, 10, 40, std::string(40, ' '), 0x40); }},
        {"every cell in a new colour",
         [](Cells& s) {
           for (std::size_t i = 1; i < s.size(); i += 2) s[i] = static_cast<uint8_t>((s[i] & 0x0F) | 0x30);
         }},
        {"the glyphs of 00h to FFh",
         [](Cells& s) {
           for (int i = 0; i < 256; ++i) put(s, 12 + i / 64, 8 + i % 64, std::string(1, static_cast<char>(i)), 0x1E);
         }},
        {"blinking, bright and invisible",
         [](Cells& s) {
           put(s, 20, 4, "blink", 0x9F);
           put(s, 20, 10, "grey", 0x08);
           put(s, 20, 15, "hidden", 0x11);
           put(s, 20, 22, "bright on own", 0x1C);
         }},
        {"the screen cleared", [](Cells& s) { s = filled(0x07); }},
    };
    for (const Step& step : steps) {
      step.change(screen);
      r->draw(image_of(screen, {4, 9}));
      e.play();
      expect_shown(e, screen, palette, kRows, kCols, step.what);
      EXPECT_EQ(e.cursor().row, 4);
      EXPECT_EQ(e.cursor().col, 9);
    }
    r->end(0);
    EXPECT_EQ(e.play().find("$<"), std::string::npos) << "terminfo delays are never sent";
  }
}

TEST(ScreenRenderer, RandomChangesAlwaysEndAsTheScreen) {
  std::mt19937 random(12345);
  for (const char* term : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(term);
    Emulator e(kRows, kCols);
    auto [type, variables, r, palette] = start(e, term);
    Cells screen = form();
    const uint8_t attrs[] = {0x17, 0x1F, 0x70, 0x07, 0x0F, 0x4E, 0x01, 0x71};
    for (int draw = 0; draw < 200; ++draw) {
      int changes = static_cast<int>(random() % 40);
      for (int i = 0; i < changes; ++i) {
        int row = static_cast<int>(random() % kRows), col = static_cast<int>(random() % kCols);
        int length = std::min(static_cast<int>(random() % 12) + 1, kCols - col);
        bool blank = random() % 2;
        std::string text(static_cast<std::size_t>(length), ' ');
        if (!blank)
          for (char& ch : text) ch = static_cast<char>(0x20 + random() % 0xE0);
        put(screen, row, col, text, attrs[random() % 8]);
      }
      CellPosition cursor{static_cast<int>(random() % kRows), static_cast<int>(random() % kCols)};
      r->draw(image_of(screen, cursor));
      e.play();
      expect_shown(e, screen, palette, kRows, kCols, "draw " + std::to_string(draw));
      if (testing::Test::HasFatalFailure()) return;
      EXPECT_EQ(e.cursor().row, cursor.row);
      EXPECT_EQ(e.cursor().col, cursor.column);
    }
  }
}

TEST(ScreenRenderer, ASmallTerminalShowsWhatFitsAboveANotice) {
  Emulator e(20, 70);
  auto [type, variables, r, palette] = start(e, "xterm-256color");
  Cells screen = form();
  r->draw(image_of(screen));
  e.play();
  expect_shown(e, screen, palette, 19, 70, "clipped");
  std::string notice;
  for (int c = 0; c < 70; ++c) {
    notice += utf8_of(e.cell(19, c));
    EXPECT_TRUE(e.cell(19, c).attrs.reverse) << c;
  }
  EXPECT_EQ(notice.substr(0, 60), "Terminal 70x20 is smaller than the 80x25 screen: enlarge it ");

  // Grown to the screen's size, it starts again from a cleared screen.
  r->resize(kRows, kCols);
  r->draw(image_of(screen));
  EXPECT_NE(e.play().find("\x1b[H\x1b[2J"), std::string::npos);
}

TEST(ScreenRenderer, ColumnsRightOfTheScreenStayTheTerminalsOwn) {
  Emulator e(30, 100);
  auto [type, variables, r, palette] = start(e, "xterm-256color");
  Cells screen = filled(0x17);
  put(screen, 0, 0, "Title", 0x1F);
  r->draw(image_of(screen));
  e.play();
  screen = filled(0x47);
  r->draw(image_of(screen));
  e.play();
  expect_shown(e, screen, palette, kRows, kCols, "the screen");
  for (int row : {0, 10, 24, 29})
    for (int col : {80, 99}) {
      if (row < kRows && col < kCols) continue;
      EXPECT_EQ(colour_of(e.cell(row, col).bg, false), -1) << row << "," << col;
    }
}

TEST(ScreenRenderer, TheCursorTakesItsShapeAndHides) {
  Emulator e(kRows, kCols);
  auto [type, variables, r, palette] = start(e, "xterm-256color");
  Cells screen = form();
  ScreenImage image = image_of(screen, {2, 3});
  image.cursor_block = true;
  r->draw(image);
  EXPECT_NE(e.play().find("\x1b[1 q"), std::string::npos) << "a block cursor";
  image.cursor_visible = false;
  r->draw(image);
  EXPECT_NE(e.play().find("\x1b[?25l"), std::string::npos) << "hidden";
  r->draw(image);
  EXPECT_EQ(e.play(), "") << "nothing changed: nothing sent";
  r->end(0);
  std::string ending = e.play();
  EXPECT_NE(ending.find("\x1b[2 q"), std::string::npos) << "the user's cursor style back";
  EXPECT_NE(ending.find("\x1b[?25h"), std::string::npos) << "the cursor shown again";
  EXPECT_NE(ending.find("\x1b[?1049l"), std::string::npos) << "the alternate screen left";
}

}  // namespace
}  // namespace pc::host
