// Rendering for the tests, and reading the PDF back with poppler-utils.
#include "tests/dot_matrix/rendering.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "pc/host/printers/dot_matrix/pdf_printout.h"
#include "tests/support/command_output.h"

namespace dot_matrix::test {

int render(const std::string& stream, const std::filesystem::path& pdf, const Paper& paper) {
  PrinterFonts fonts;
  std::string error;
  EXPECT_TRUE(fonts.load(error)) << error;
  int fd = ::open(pdf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  PdfPrintout printout(fd, paper, fonts);
  printout.feed(stream);
  int pages = printout.finish(error);
  EXPECT_GE(pages, 0) << error;
  ::close(fd);
  return pages;
}

std::string command_output(const std::string& command) {
  test_support::CommandOutput r = test_support::run_command(command);
  EXPECT_EQ(r.status, 0) << command;
  return r.out;
}

namespace {

std::string rstrip(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

std::vector<std::vector<std::string>> text_pages(const std::filesystem::path& pdf, double pitch_pt) {
  std::string text = command_output(std::string(PDFTOTEXT) + " -layout -fixed " + std::to_string(pitch_pt) + " '" +
                                    pdf.string() + "' -");
  std::vector<std::vector<std::string>> pages(1);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line[0] == '\f') {
      pages.emplace_back();
      line.erase(0, 1);
    }
    pages.back().push_back(rstrip(line));
  }
  // pdftotext ends the last page with a form feed too.
  if (pages.back().empty() || (pages.back().size() == 1 && pages.back()[0].empty())) pages.pop_back();
  return pages;
}

namespace {

// The longest run of dark pixels among `n` in a line, `dark_at(i)` telling each: its start and
// its length.
template <typename DarkAt>
std::pair<int, int> longest_run(int n, DarkAt dark_at) {
  std::pair<int, int> best{0, 0};
  for (int i = 0, start = -1; i <= n; ++i) {
    bool d = i < n && dark_at(i);
    if (d && start < 0) start = i;
    if (!d && start >= 0) {
      if (i - start > best.second) best = {start, i - start};
      start = -1;
    }
  }
  return best;
}

}  // namespace

std::pair<int, int> Greymap::row_run(int y) const {
  return longest_run(width, [&](int x) { return dark(x, y); });
}

std::pair<int, int> Greymap::column_run(int x) const {
  return longest_run(height, [&](int y) { return dark(x, y); });
}

Greymap page_image(const std::filesystem::path& pdf, int page) {
  std::string n = std::to_string(page);
  std::string pgm = command_output(std::string(PDFTOPPM) + " -gray -r " + std::to_string(kPixelsPerInch) + " -f " + n +
                                   " -l " + n + " '" + pdf.string() + "'");
  Greymap g;
  std::istringstream in(pgm);
  std::string magic;
  int depth = 0;
  in >> magic >> g.width >> g.height >> depth;
  in.get();
  EXPECT_EQ(magic, "P5");
  g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
  in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
  EXPECT_TRUE(in) << "a whole greymap";
  return g;
}

std::vector<std::string> stream_lines(const std::string& stream) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = stream.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(rstrip(stream.substr(at, end - at)));
  return lines;
}

}  // namespace dot_matrix::test
