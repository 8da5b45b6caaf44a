// What the rendering tests share: a stream rendered to a PDF file by the virtual printer, and
// the PDF read back with poppler's tools (pdftotext, pdftoppm) as a user's viewer would read it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pc/host/printers/dot_matrix/paper.h"

namespace dot_matrix::test {

// Renders `stream` into `pdf`; the number of pages.
int render(const std::string& stream, const std::filesystem::path& pdf, const Paper& paper);
// The output of a shell command; the test fails when the command does.
std::string command_output(const std::string& command);
// `pdftotext -layout` told the pitch of the text (its heuristics shrink long gaps between words):
// each page's lines, trailing blanks cut.
std::vector<std::vector<std::string>> text_pages(const std::filesystem::path& pdf, double pitch_pt);

// A page as a grey image (0 black, 255 white), one pixel per 1/120 inch.
struct Greymap {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  bool dark(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] < 128; }
  // The longest unbroken dark run along row y, and along column x: its first pixel and length.
  std::pair<int, int> row_run(int y) const;
  std::pair<int, int> column_run(int x) const;
};
inline constexpr int kPixelsPerInch = 120;
Greymap page_image(const std::filesystem::path& pdf, int page);

// The stream's lines (split at CR LF) with trailing blanks cut.
std::vector<std::string> stream_lines(const std::string& stream);

}  // namespace dot_matrix::test
