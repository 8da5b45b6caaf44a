// The command line, reading the stream through the interpreter, and writing the PDF next to
// the place it belongs: into a new file that replaces the output only once it is complete.
#include "tools/deskprint/deskprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "pc/host/printers/dot_matrix/paper.h"
#include "pc/host/printers/dot_matrix/pdf_printout.h"
#include "pc/host/printers/dot_matrix/printer_font.h"

namespace deskprint {

namespace {

constexpr const char* kUsage =
    "usage: deskprint STREAM [-o OUT.pdf]\n"
    "Renders a printer stream saved by the desk suite (such as ~/.local/share/desk/LPT1.PRN)\n"
    "as an Epson-compatible dot-matrix printer prints it, into a PDF file.\n"
    "  -o OUT.pdf  the PDF file to write (default: STREAM with the extension .pdf)\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "DESK_PAPER=a4 or letter chooses the paper; without it, the locale's paper size.\n";

struct Args {
  std::string stream, output;
  bool help = false, version = false;
};

// False with a message for a command line that cannot be used.
bool parse(int argc, char** argv, Args& a, std::string& error) {
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!options_end && arg == "--help") {
      a.help = true;
    } else if (!options_end && arg == "--version") {
      a.version = true;
    } else if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && (arg == "-o" || (arg.rfind("-o", 0) == 0 && arg.size() > 2))) {
      if (!a.output.empty()) return error = "-o is given twice", false;
      if (arg.size() > 2) {
        a.output = arg.substr(2);
      } else if (i + 1 < argc && argv[i + 1][0]) {
        a.output = argv[++i];
      } else {
        return error = "-o needs the name of the PDF file", false;
      }
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      return error = "unknown option " + arg, false;
    } else if (a.stream.empty() && !arg.empty()) {
      a.stream = arg;
    } else {
      return error = "one stream at a time", false;
    }
  }
  if (!a.help && !a.version && a.stream.empty()) return error = "no stream named", false;
  return true;
}

// The stream's name with the extension .pdf in place of its own.
std::string default_output(const std::string& stream) {
  std::size_t slash = stream.rfind('/');
  std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = stream.rfind('.');
  if (dot == std::string::npos || dot <= name) return stream + ".pdf";
  return stream.substr(0, dot) + ".pdf";
}

bool same_file(const struct stat& a, const std::string& path) {
  struct stat b{};
  return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the PDF is written: a new file beside the output that is renamed over it when complete,
// or, for an output that is not a plain file (a FIFO, a device, a symbolic link), the output.
struct Output {
  std::string path, temporary;
  int fd = -1;
};

bool open_output(Output& o, std::string& error) {
  struct stat st{};
  if (lstat(o.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    o.fd = ::open(o.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (o.fd < 0) return error = o.path + ": " + std::strerror(errno), false;
    return true;
  }
  o.temporary = folder_of(o.path) + "/.deskprint-XXXXXX";
  o.fd = mkostemp(o.temporary.data(), O_CLOEXEC);
  if (o.fd < 0) return error = o.path + ": " + std::strerror(errno), false;
  mode_t mask = umask(0);
  umask(mask);
  fchmod(o.fd, 0666 & ~mask);
  return true;
}

bool close_output(Output& o, bool complete, std::string& error) {
  bool ok = complete;
  if (ok && !o.temporary.empty() && fsync(o.fd) != 0) ok = (error = o.path + ": " + std::strerror(errno), false);
  if (::close(o.fd) != 0 && ok) ok = (error = o.path + ": " + std::strerror(errno), false);
  if (o.temporary.empty()) return ok;
  if (ok && rename(o.temporary.c_str(), o.path.c_str()) != 0)
    ok = (error = o.path + ": " + std::strerror(errno), false);
  if (!ok) unlink(o.temporary.c_str());
  return ok;
}

}  // namespace

int deskprint_main(int argc, char** argv, const char* paper_setting, std::ostream& out, std::ostream& err) {
  Args a;
  std::string error;
  if (!parse(argc, argv, a, error)) {
    err << "deskprint: " << error << "\n" << "Try deskprint --help.\n";
    return 2;
  }
  if (a.help) return out << kUsage, 0;
  if (a.version) return out << "deskprint " << DESK_VERSION << "\n", 0;

  dot_matrix::Paper paper;
  if (!dot_matrix::paper_of_setting(paper_setting, paper, error)) return err << "deskprint: " << error << "\n", 2;
  dot_matrix::PrinterFonts fonts;
  if (!fonts.load(error)) return err << "deskprint: " << error << "\n", 1;

  int in = ::open(a.stream.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat in_stat{};
  if (in < 0 || fstat(in, &in_stat) != 0)
    return err << "deskprint: " << a.stream << ": " << std::strerror(errno) << "\n", 1;
  Output o;
  o.path = a.output.empty() ? default_output(a.stream) : a.output;
  if (same_file(in_stat, o.path)) {
    ::close(in);
    err << "deskprint: " << o.path << " is the stream itself; name another file with -o\n";
    return 1;
  }
  if (!open_output(o, error)) return ::close(in), err << "deskprint: " << error << "\n", 1;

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
  if (!close_output(o, ok, error) || !ok) return err << "deskprint: " << error << "\n", 1;
  return 0;
}

}  // namespace deskprint
