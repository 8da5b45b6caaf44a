// The suite's own printouts on the virtual printer: the phone directory's full and mini prints
// of the sample directory and the viewer's whole manual, made by the programs on the headless
// PC, rendered to PDF and read back as text and as a page image.
#include <gtest/gtest.h>

#include <filesystem>

#include "pageman/pageman.h"
#include "pc/headless/headless_pc.h"
#include "pc/machine/keyboard.h"
#include "teledit/teledit.h"
#include "tests/dot_matrix/rendering.h"
#include "tests/support/test_folder.h"

namespace dot_matrix::test {
namespace {

namespace fs = std::filesystem;
using pc::headless::HeadlessPc;

class Printouts : public ::testing::Test {
 protected:
  // What the program prints on LPT1 when run on copies of the built samples with `keys`.
  std::string printout(const pc::ProgramMain& main, const char* tail, std::initializer_list<pc::KeyStroke> keys) {
    fs::copy_file(fs::path(DESK_SAMPLES_DIR) / "TEL.DAT", folder_.at("TEL.DAT"), fs::copy_options::overwrite_existing);
    for (const char* name : {"DESK.CON", "DESK.LUT", "DESK.QTA"})
      fs::copy_file(fs::path(DESK_SHARE_DIR) / name, folder_.at(name), fs::copy_options::overwrite_existing);
    HeadlessPc pc;
    pc.map_drive('C', folder_.root());
    pc.keys(keys);
    EXPECT_EQ(pc.run(main, tail), 0);
    return pc.printer(0).output;
  }
  std::string directory_print(bool mini) {
    using namespace pc::keys;
    return printout(teledit::teledit_main, "", {kEnter, function_key(mini ? 2 : 1), kEsc});
  }
  std::string manual_print() {
    using namespace pc::keys;
    return printout(pageman::pageman_main, " DESK", {function_key(6), kEnter, kEsc});
  }
  fs::path pdf(const char* name) const { return folder_.at(name); }

  test_support::TestFolder folder_{"printout-test"};
};

// The teledit set-up and reset of a mini print, which print nothing.
constexpr char kMiniSetup[] = "\x1BS0\x0F\x1B" "A\x08\x1B" "2\x1B" "A\x08";
constexpr char kMiniReset[] = "\x1BT\x12\x1B" "2\x1B" "2";
// The pitches the text is read back in (points a character).
constexpr double kPica = 7.2, kCondensed = 4.2;

std::string erased(std::string s, const std::string& what) {
  for (std::size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
  return s;
}

// Lines as a reader sees them: the blank lines at the top and bottom of the page left out, and
// each run of blank lines as one (pdftotext gives a gap as many blank lines as it guesses).
std::vector<std::string> as_read(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.empty() && (out.empty() || out.back().empty())) continue;
    out.push_back(l);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// Every line of `page` is the stream's line moved right by the same number of columns (the
// sheet's margin); that number.
int expect_same_lines(const std::vector<std::string>& stream, const std::vector<std::string>& page, const char* what) {
  std::vector<std::string> want = as_read(stream), got = as_read(page);
  EXPECT_EQ(got.size(), want.size()) << what;
  if (got.empty() || want.empty()) return 0;
  int shift = static_cast<int>(got[0].size()) - static_cast<int>(want[0].size());
  EXPECT_GE(shift, 0) << what;
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    std::string expected = want[i].empty() ? ""
                                           : std::string(static_cast<std::size_t>(std::max(shift, 0)), ' ') + want[i];
    EXPECT_EQ(got[i], expected) << what << ", line " << i + 1;
  }
  return shift;
}

TEST_F(Printouts, FullDirectoryReadsAsPrinted) {
  std::string stream = directory_print(false);
  ASSERT_EQ(render(stream, pdf("full.pdf"), kA4), 1);
  auto pages = text_pages(pdf("full.pdf"), kPica);
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> lines = stream_lines(stream);
  ASSERT_EQ(lines.front(), "Phone Directory");
  EXPECT_EQ(lines.size(), 2u + 28 + 7) << "the sample's 28 entries in groups of four";
  // A4's 8-inch line starts 9.6 points in: one column of 7.2 points.
  EXPECT_EQ(expect_same_lines(lines, pages[0], "full print"), 1);
}

TEST_F(Printouts, MiniDirectoryIsCondensedAndCloser) {
  std::string stream = directory_print(true);
  ASSERT_EQ(stream.rfind(kMiniSetup, 0), 0u);
  ASSERT_EQ(render(stream, pdf("mini.pdf"), kA4), 1);
  auto pages = text_pages(pdf("mini.pdf"), kCondensed);
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> lines = stream_lines(erased(erased(stream, kMiniSetup), kMiniReset));
  // In condensed columns of 4.2 points the margin is two columns.
  EXPECT_EQ(expect_same_lines(lines, pages[0], "mini print"), 2);

  // The lines are 8/72 inch apart: from entry 1 to entry 12, 11 steps and the two empty lines.
  Greymap g = page_image(pdf("mini.pdf"), 1);
  std::vector<int> tops;  // the first inked row of each printed line
  for (int y = 1; y < g.height; ++y)
    if (g.row_run(y).second > 0 && g.row_run(y - 1).second == 0) tops.push_back(y);
  ASSERT_EQ(tops.size(), 1u + 28) << "the heading and 28 entries";
  EXPECT_NEAR(tops[12] - tops[1], 13 * 8.0 * kPixelsPerInch / 72, 2);
}

TEST_F(Printouts, WholeManualOnA4AndLetter) {
  std::string stream = manual_print();
  ASSERT_EQ(stream.back(), '\x0C') << "the viewer ends its printout with a form feed";
  std::vector<std::string> lines = stream_lines(stream);
  ASSERT_GT(lines.size(), 190u);
  struct Sheet {
    const Paper& paper;
    std::size_t lines_a_page;
  };
  for (Sheet sheet : {Sheet{kA4, 67}, Sheet{kLetter, 63}}) {
    std::string name = std::string("manual-") + sheet.paper.name + ".pdf";
    int expected_pages = static_cast<int>((lines.size() + sheet.lines_a_page - 1) / sheet.lines_a_page);
    ASSERT_EQ(render(stream, pdf(name.c_str()), sheet.paper), expected_pages) << sheet.paper.name;
    auto pages = text_pages(pdf(name.c_str()), kPica);
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(expected_pages)) << sheet.paper.name;
    for (int p = 0; p < expected_pages; ++p) {
      std::size_t first = p * sheet.lines_a_page, last = std::min(lines.size(), first + sheet.lines_a_page);
      std::vector<std::string> on_page(lines.begin() + static_cast<long>(first),
                                       lines.begin() + static_cast<long>(last));
      // Both sheets put the narrow viewer's 10-blank margin plus the sheet's own margin first.
      std::string what = name + " page " + std::to_string(p + 1);
      expect_same_lines(on_page, pages[static_cast<std::size_t>(p)], what.c_str());
    }
  }
}

TEST_F(Printouts, BoxDrawingJoinsAndCondensedMeasures) {
  // A box of 20 columns and 6 lines at 1/6 inch, then a condensed rule of 120 characters and a
  // pica rule of 70: both 7 inches.
  std::string box = "\xDA" + std::string(18, '\xC4') + "\xBF\r\n";
  for (int i = 0; i < 4; ++i) box += "\xB3" + std::string(18, ' ') + "\xB3\r\n";
  box += "\xC0" + std::string(18, '\xC4') + "\xD9\r\n\r\n";
  std::string stream = box + "\x0F" + std::string(120, '\xC4') + "\x12\r\n\r\n" + std::string(70, '\xC4') + "\r\n";
  ASSERT_EQ(render(stream, pdf("box.pdf"), kA4), 1);
  auto text = text_pages(pdf("box.pdf"), kPica);
  ASSERT_EQ(text.size(), 1u);
  std::string rule;
  for (int i = 0; i < 18; ++i) rule += "─";
  EXPECT_EQ(text[0][0], " ┌" + rule + "┐") << "the corners and lines read as themselves";
  EXPECT_EQ(text[0][1], " │                  │");

  Greymap g = page_image(pdf("box.pdf"), 1);
  const double left = left_of_line_pt(kA4) * kPixelsPerInch / 72;  // 16 pixels
  constexpr int kCell = kPixelsPerInch / 10, kLine = kPixelsPerInch / 6;
  const int top = kPixelsPerInch / 4;  // the top of the form

  // The left side of the box: one unbroken line from the corner's middle to the other corner's.
  const int left_side = static_cast<int>(left) + kCell / 2;
  auto side = g.column_run(left_side);
  EXPECT_NEAR(side.second, 5 * kLine, 3) << "five line steps, no gap between lines";
  EXPECT_GT(side.first, top);
  EXPECT_LT(side.first, top + kLine);
  // The top of the box: from the middle of the first cell to the middle of the 20th.
  auto top_side = g.row_run(side.first + 1);
  EXPECT_NEAR(top_side.first, left_side, 2);
  EXPECT_NEAR(top_side.second, 19 * kCell, 3);

  // The rules: the longest dark runs below the box.
  std::vector<std::pair<int, int>> rules;
  for (int y = side.first + side.second + 2; y < g.height; ++y) {
    auto run = g.row_run(y);
    if (run.second > 6 * kPixelsPerInch && (rules.empty() || y > rules.back().second + 2))
      rules.push_back({run.second, y});
    if (!rules.empty() && run.second > 6 * kPixelsPerInch) rules.back().second = y;
    if (run.second > 6 * kPixelsPerInch && rules.back().first < run.second) rules.back().first = run.second;
  }
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_NEAR(rules[0].first, 7 * kPixelsPerInch, 3) << "120 condensed characters: 17.1 to the inch";
  EXPECT_NEAR(rules[1].first, 7 * kPixelsPerInch, 3) << "70 pica characters: 10 to the inch";
}

}  // namespace
}  // namespace dot_matrix::test
