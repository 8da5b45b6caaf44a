// The command line, reading the stream through the interpreter, and writing the PDF next to
// the place it belongs: into a new file that replaces the output only once it is complete (or
// straight into standard output, a pipe or a device).
#include "tools/deskprint/deskprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "pc/host/printers/dot_matrix/paper.h"
#include "pc/host/printers/dot_matrix/pdf_printout.h"
#include "pc/host/printers/dot_matrix/printer_font.h"
#include "tools/command_line/command_line.h"
#include "tools/deskprint/unfinished_file.h"

namespace deskprint {

namespace {

const tool_command_line::Tool kTool = {
    "deskprint",
    {"STREAM [-o OUT.pdf]"},
    "Renders a printer stream saved by the desk suite (such as ~/.local/share/desk/LPT1.PRN)\n"
    "as an Epson-compatible dot-matrix printer prints it, into a PDF file. STREAM - is standard\n"
    "input, OUT.pdf - standard output (the default for STREAM -).\n"
    "DESK_PAPER=a4 or letter chooses the paper; without it, the locale's paper size.\n",
    {{'o', nullptr, "OUT.pdf", "the PDF file to write (default: STREAM with the extension .pdf)"}}};

constexpr char kStandard[] = "-";  // standard input as the stream, standard output as the PDF

struct Args {
  std::string stream, output;
};

// False with the reason for a command line that cannot be used.
bool take_args(const tool_command_line::CommandLine& line, Args& a, std::string& error) {
  for (const tool_command_line::Given& o : line.options) {
    if (!a.output.empty()) return error = "-o is given twice", false;
    if (o.value.empty()) return error = "-o needs the name of the PDF file", false;
    a.output = o.value;
  }
  if (line.operands.empty()) return error = "no stream named", false;
  if (line.operands.size() > 1) return error = "one stream at a time", false;
  a.stream = line.operands[0];
  return true;
}

// The stream's name with the extension .pdf in place of its own.
std::string default_output(const std::string& stream) {
  if (stream == kStandard) return kStandard;
  std::size_t slash = stream.rfind('/');
  std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = stream.rfind('.');
  if (dot == std::string::npos || dot <= name) return stream + ".pdf";
  return stream.substr(0, dot) + ".pdf";
}

// Standard output counts only as a plain file: a terminal or /dev/null may well be both.
bool same_file(const struct stat& a, const std::string& path) {
  struct stat b{};
  if (path == kStandard)
    return fstat(1, &b) == 0 && S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
  return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the PDF is written: a new file beside the output that is renamed over it when complete,
// or, for standard output and an output that is not a plain file (a FIFO, a device, a symbolic
// link), the output.
struct Output {
  std::string path, temporary;
  int fd = -1;
};

bool open_output(Output& o, UnfinishedFile& unfinished, std::string& error) {
  struct stat st{};
  if (o.path == kStandard) {
    o.fd = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (o.fd < 0) return error = "standard output: " + std::string(std::strerror(errno)), false;
    return true;
  }
  if (lstat(o.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    o.fd = ::open(o.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (o.fd < 0) return error = o.path + ": " + std::strerror(errno), false;
    return true;
  }
  o.temporary = folder_of(o.path) + "/.deskprint-XXXXXX";
  o.fd = unfinished.create(o.temporary);
  if (o.fd < 0) return error = o.path + ": " + std::strerror(errno), false;
  mode_t mask = umask(0);
  umask(mask);
  fchmod(o.fd, 0666 & ~mask);
  return true;
}

bool close_output(Output& o, UnfinishedFile& unfinished, bool complete, std::string& error) {
  bool ok = complete;
  if (ok && !o.temporary.empty() && fsync(o.fd) != 0) ok = (error = o.path + ": " + std::strerror(errno), false);
  if (::close(o.fd) != 0 && ok) ok = (error = o.path + ": " + std::strerror(errno), false);
  if (o.temporary.empty()) return ok;
  if (ok && rename(o.temporary.c_str(), o.path.c_str()) != 0)
    ok = (error = o.path + ": " + std::strerror(errno), false);
  if (!ok) unlink(o.temporary.c_str());
  unfinished.release();
  return ok;
}

}  // namespace

int deskprint_main(int argc, char** argv, const char* paper_setting, std::ostream& out, std::ostream& err) {
  namespace cl = tool_command_line;
  cl::CommandLine line = cl::read_command_line(kTool, argc, argv);
  if (cl::Answer a; cl::answered(kTool, line, a)) return cl::tell(a, out, err);
  Args a;
  std::string error;
  if (!take_args(line, a, error)) return cl::tell(cl::wrong_command_line(kTool, error), out, err);

  dot_matrix::Paper paper;
  if (!dot_matrix::paper_of_setting(paper_setting, paper, error))
    return err << "deskprint: " << error << "\n", cl::kWrongCommandLine;
  Output o;
  o.path = a.output.empty() ? default_output(a.stream) : a.output;
  if (o.path == kStandard && isatty(1))
    return err << "deskprint: a PDF is not for the terminal; name a file with -o\n", cl::kFailed;
  dot_matrix::PrinterFonts fonts;
  if (!fonts.load(error)) return err << "deskprint: " << error << "\n", cl::kFailed;

  int in = a.stream == kStandard ? fcntl(0, F_DUPFD_CLOEXEC, 3) : ::open(a.stream.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat in_stat{};
  if (in < 0 || fstat(in, &in_stat) != 0)
    return err << "deskprint: " << a.stream << ": " << std::strerror(errno) << "\n", cl::kFailed;
  if (same_file(in_stat, o.path)) {
    ::close(in);
    err << "deskprint: " << o.path << " is the stream itself; name another file with -o\n";
    return cl::kFailed;
  }
  UnfinishedFile unfinished;
  if (!open_output(o, unfinished, error)) return ::close(in), err << "deskprint: " << error << "\n", cl::kFailed;

  dot_matrix::PdfPrintout printout(o.fd, paper, fonts);
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = (error = a.stream + ": " + std::strerror(errno), false);
    if (n <= 0) break;
    printout.feed(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  ::close(in);
  std::string write_error;
  int pages = printout.finish(write_error);
  if (ok && pages < 0) ok = (error = o.path + ": " + write_error, false);
  if (ok && pages == 0) ok = (error = a.stream + ": nothing in it prints on paper", false);
  if (!close_output(o, unfinished, ok, error) || !ok) return err << "deskprint: " << error << "\n", cl::kFailed;
  return cl::kDone;
}

}  // namespace deskprint
