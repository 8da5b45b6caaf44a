// Printers that print on the virtual dot-matrix printer: `pdf:FOLDER` writes each printout as a
// PDF file of its own in FOLDER, named by the date and time it began and the printer, never over
// another file; `cups-pdf:QUEUE` (`cups-pdf:` for the default destination) sends the rendered PDF
// as the job, so that any printer of the print service prints the printout as it was meant.
// The bytes of a printout are kept until it ends: one whose rendering failed (a full disk) is
// rendered again from its first byte when the printer works again, so that nothing it took is
// lost and its PDF is whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "pc/host/printers/dot_matrix/pdf_printout.h"
#include "pc/host/printers/module/cups_printer_sink.h"
#include "pc/host/printers/printer_sink.h"

namespace pc::host {

namespace {

// A printout rendered into a PDF file, and the printout's bytes kept until it ends, so that a
// rendering that failed (a full disk) is made again from its first byte. The file is the sink's.
class KeptRendering {
 public:
  // The fonts, loaded for the first printout and kept.
  bool fonts_ready(PrinterFault& fault) {
    if (fonts_) return true;
    fonts_.emplace();
    std::string error;
    if (fonts_->load(error)) return true;
    fonts_.reset();
    fault = {PrinterCondition::off_line, error};
    return false;
  }
  bool empty() const { return taken_.empty(); }

  // Begins rendering into `fd` what the printout took so far; false with the fault, `what`
  // naming the file, when that cannot be written.
  bool begin(int fd, dot_matrix::Paper paper, const std::string& what, PrinterFault& fault) {
    rendering_ = std::make_unique<dot_matrix::PdfPrintout>(fd, paper, *fonts_);
    if (!taken_.empty()) rendering_->feed(taken_);
    if (!rendering_->write_error()) return true;
    fault = fault_of(rendering_->write_error(), what);
    return false;
  }
  // The bytes rendered and kept, or -1 with the fault when the file cannot be written.
  long write(const char* data, std::size_t n, const std::string& what, PrinterFault& fault) {
    rendering_->feed(std::string_view(data, n));
    if (!rendering_->write_error()) return taken_.append(data, n), static_cast<long>(n);
    fault = fault_of(rendering_->write_error(), what);
    return -1;
  }
  // Ends the PDF: its page count, or -1 with the host error in `error`.
  int finish(int& error) {
    std::string ignored;  // the host error says it
    int pages = rendering_->finish(ignored);
    error = rendering_->write_error() ? rendering_->write_error() : EIO;
    return pages;
  }
  void drop_rendering() { rendering_.reset(); }  // the bytes stay
  void forget() {
    rendering_.reset();
    taken_.clear();
  }

 private:
  std::optional<dot_matrix::PrinterFonts> fonts_;
  std::unique_ptr<dot_matrix::PdfPrintout> rendering_;
  std::string taken_;  // the printout's bytes so far
};

class PdfFolderSink : public PrinterSink {
 public:
  PdfFolderSink(std::string folder, std::string printer, dot_matrix::Paper paper)
      : folder_(std::move(folder)), printer_(std::move(printer)), paper_(paper) {}
  ~PdfFolderSink() override { cancel_job(); }

  bool begin_job(PrinterFault& fault) override {
    drop_rendering();  // what a failed printout left
    if (!kept_.fonts_ready(fault)) return false;
    PrinterFault there = probe();
    if (!there.ok()) return fault = there, false;
    if (kept_.empty()) begun_ = std::time(nullptr);
    part_ = folder_ + "/." + printer_ + "-XXXXXX.part";
    fd_ = mkostemps(part_.data(), 5, O_CLOEXEC);  // before ".part"
    if (fd_ < 0) {
      fault = fault_of(errno, "cannot write into " + folder_);
      part_.clear();
      return false;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    if (kept_.begin(fd_, paper_, "cannot write into " + folder_, fault)) return true;
    drop_rendering();
    return false;
  }

  long write(const char* data, std::size_t n, int, PrinterFault& fault) override {
    long took = kept_.write(data, n, "cannot write into " + folder_, fault);
    if (took < 0) drop_rendering();
    return took;
  }

  bool end_job(PrinterFault& fault) override {
    int err = 0;
    int pages = kept_.finish(err);
    if (pages > 0 && fsync(fd_) != 0) pages = -1, err = errno;
    if (pages < 0) {
      fault = fault_of(err, "cannot write into " + folder_);
      cancel_job();
      return false;
    }
    if (pages > 0 && !publish(fault)) {
      cancel_job();
      return false;
    }
    cancel_job();  // closes and removes the part file, which the PDF's own name now also links
    return true;
  }

  void cancel_job() override {
    drop_rendering();
    kept_.forget();
  }

  PrinterFault probe() override {
    struct stat st{};
    if (stat(folder_.c_str(), &st) != 0) return fault_of(errno, "the folder " + folder_);
    if (!S_ISDIR(st.st_mode)) return {PrinterCondition::off_line, folder_ + " is not a folder"};
    if (access(folder_.c_str(), W_OK | X_OK) != 0) return fault_of(errno, "cannot write into " + folder_);
    return {};
  }

 private:
  // The rendering so far, not the bytes of the printout.
  void drop_rendering() {
    kept_.drop_rendering();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!part_.empty()) unlink(part_.c_str());
    part_.clear();
  }

  // Gives the complete PDF its name: the date and time the printout began and the printer, with
  // -2, -3 ... after it when a file of that name is there (link never replaces one).
  bool publish(PrinterFault& fault) {
    char stamp[32];
    std::tm local{};
    localtime_r(&begun_, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::string base = folder_ + "/" + stamp + "_" + printer_;
    for (int n = 1;; ++n) {
      std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
      if (link(part_.c_str(), name.c_str()) == 0) {
        int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) fsync(dir), ::close(dir);
        return true;
      }
      if (errno != EEXIST) {
        fault = fault_of(errno, "cannot name the printout " + name);
        return false;
      }
    }
  }

  std::string folder_, printer_;
  dot_matrix::Paper paper_;
  KeptRendering kept_;
  std::string part_;  // the PDF while it is written
  int fd_ = -1;
  std::time_t begun_ = 0;
};

// The rendered PDF waits in an unnamed temporary file until the printout is complete, and then
// is the job of the print service's queue.
class CupsPdfSink : public PrinterSink {
 public:
  CupsPdfSink(std::string queue, std::string title, dot_matrix::Paper paper)
      : queue_(cups_sink_keeping_no_copy(std::move(queue), std::move(title), "application/pdf")), paper_(paper) {}
  ~CupsPdfSink() override { cancel_job(); }

  bool begin_job(PrinterFault& fault) override {
    drop_rendering();  // what a failed printout left
    if (!kept_.fonts_ready(fault)) return false;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) return fault = fault_of(errno, "cannot make a temporary file in " + folder), false;
    if (kept_.begin(fd_, paper_, "cannot write the rendered printout", fault)) return true;
    drop_rendering();
    return false;
  }

  long write(const char* data, std::size_t n, int, PrinterFault& fault) override {
    long took = kept_.write(data, n, "cannot write the rendered printout", fault);
    if (took < 0) drop_rendering();
    return took;
  }

  bool end_job(PrinterFault& fault) override {
    int err = 0;
    int pages = kept_.finish(err);
    bool ok = pages >= 0;
    if (!ok) fault = fault_of(err, "cannot write the rendered printout");
    if (ok && pages > 0) ok = send(fault);
    cancel_job();
    return ok;
  }

  void cancel_job() override {
    queue_->cancel_job();
    drop_rendering();
    kept_.forget();
  }

  void interrupt() override { queue_->interrupt(); }
  PrinterFault probe() override { return queue_->probe(); }
  bool quick_probe() const override { return queue_->quick_probe(); }

 private:
  void drop_rendering() {
    kept_.drop_rendering();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool send(PrinterFault& fault) {
    if (lseek(fd_, 0, SEEK_SET) != 0) return fault = fault_of(errno, "cannot read the rendered printout"), false;
    if (!queue_->begin_job(fault)) return false;
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fault = fault_of(errno, "cannot read the rendered printout"), false;
      if (n == 0) break;
      for (ssize_t done = 0; done < n;) {
        long took = queue_->write(buf + done, static_cast<std::size_t>(n - done), kSendTimeoutMs, fault);
        if (took < 0) return false;
        done += took;
      }
    }
    return queue_->end_job(fault);
  }

  static constexpr int kSendTimeoutMs = 200;

  std::unique_ptr<PrinterSink> queue_;
  dot_matrix::Paper paper_;
  KeptRendering kept_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrinterSink> pdf_folder_sink(std::string folder, std::string printer, dot_matrix::Paper paper) {
  return std::make_unique<PdfFolderSink>(std::move(folder), std::move(printer), paper);
}

std::unique_ptr<PrinterSink> cups_pdf_sink(std::string queue, std::string title, dot_matrix::Paper paper) {
  return std::make_unique<CupsPdfSink>(std::move(queue), std::move(title), paper);
}

}  // namespace pc::host
