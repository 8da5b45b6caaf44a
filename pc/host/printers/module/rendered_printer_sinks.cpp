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
#include "pc/host/printers/printer_sink.h"

namespace pc::host {

namespace {

// The fonts are loaded for the first printout and kept.
bool fonts_ready(std::optional<dot_matrix::PrinterFonts>& fonts, PrinterFault& fault) {
  if (fonts) return true;
  fonts.emplace();
  std::string error;
  if (fonts->load(error)) return true;
  fonts.reset();
  fault = {PrinterCondition::off_line, error};
  return false;
}

// Feeds a new rendering what the printout took before its last rendering failed; the host error
// of that, or 0.
int render_again(dot_matrix::PdfPrintout& rendering, const std::string& taken) {
  if (!taken.empty()) rendering.feed(taken);
  return rendering.write_error();
}

class PdfFolderSink : public PrinterSink {
 public:
  PdfFolderSink(std::string folder, std::string printer, dot_matrix::Paper paper)
      : folder_(std::move(folder)), printer_(std::move(printer)), paper_(paper) {}
  ~PdfFolderSink() override { cancel_job(); }

  bool begin_job(PrinterFault& fault) override {
    drop_rendering();  // what a failed printout left
    if (!fonts_ready(fonts_, fault)) return false;
    PrinterFault there = probe();
    if (!there.ok()) return fault = there, false;
    if (taken_.empty()) begun_ = std::time(nullptr);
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
    rendering_ = std::make_unique<dot_matrix::PdfPrintout>(fd_, paper_, *fonts_);
    if (int err = render_again(*rendering_, taken_)) {
      fault = fault_of(err, "cannot write into " + folder_);
      drop_rendering();
      return false;
    }
    return true;
  }

  long write(const char* data, std::size_t n, int, PrinterFault& fault) override {
    rendering_->feed(std::string_view(data, n));
    if (!rendering_->write_error()) return taken_.append(data, n), static_cast<long>(n);
    fault = fault_of(rendering_->write_error(), "cannot write into " + folder_);
    drop_rendering();
    return -1;
  }

  bool end_job(PrinterFault& fault) override {
    std::string ignored;  // the host error says it
    int pages = rendering_->finish(ignored);
    int err = rendering_->write_error() ? rendering_->write_error() : EIO;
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
    taken_.clear();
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
    rendering_.reset();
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
  std::optional<dot_matrix::PrinterFonts> fonts_;
  std::unique_ptr<dot_matrix::PdfPrintout> rendering_;
  std::string part_;  // the PDF while it is written
  int fd_ = -1;
  std::time_t begun_ = 0;
  std::string taken_;  // the printout's bytes so far
};

// The rendered PDF waits in an unnamed temporary file until the printout is complete, and then
// is the job of the print service's queue.
class CupsPdfSink : public PrinterSink {
 public:
  CupsPdfSink(std::string queue, std::string title, dot_matrix::Paper paper)
      : queue_(cups_sink(std::move(queue), std::move(title), "application/pdf")), paper_(paper) {}
  ~CupsPdfSink() override { cancel_job(); }

  bool begin_job(PrinterFault& fault) override {
    drop_rendering();  // what a failed printout left
    if (!fonts_ready(fonts_, fault)) return false;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) return fault = fault_of(errno, "cannot make a temporary file in " + folder), false;
    rendering_ = std::make_unique<dot_matrix::PdfPrintout>(fd_, paper_, *fonts_);
    if (int err = render_again(*rendering_, taken_)) {
      fault = fault_of(err, "cannot write the rendered printout");
      drop_rendering();
      return false;
    }
    return true;
  }

  long write(const char* data, std::size_t n, int, PrinterFault& fault) override {
    rendering_->feed(std::string_view(data, n));
    if (!rendering_->write_error()) return taken_.append(data, n), static_cast<long>(n);
    fault = fault_of(rendering_->write_error(), "cannot write the rendered printout");
    drop_rendering();
    return -1;
  }

  bool end_job(PrinterFault& fault) override {
    std::string ignored;  // the host error says it
    int pages = rendering_->finish(ignored);
    bool ok = pages >= 0;
    if (!ok)
      fault = fault_of(rendering_->write_error() ? rendering_->write_error() : EIO,
                       "cannot write the rendered printout");
    if (ok && pages > 0) ok = send(fault);
    cancel_job();
    return ok;
  }

  void cancel_job() override {
    queue_->cancel_job();  // also drops what a job that failed was sent, which it would send again
    drop_rendering();
    taken_.clear();
  }

  void interrupt() override { queue_->interrupt(); }
  PrinterFault probe() override { return queue_->probe(); }
  bool quick_probe() const override { return queue_->quick_probe(); }

 private:
  void drop_rendering() {
    rendering_.reset();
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
  std::optional<dot_matrix::PrinterFonts> fonts_;
  std::unique_ptr<dot_matrix::PdfPrintout> rendering_;
  int fd_ = -1;
  std::string taken_;  // the printout's bytes so far
};

}  // namespace

std::unique_ptr<PrinterSink> pdf_folder_sink(std::string folder, std::string printer, dot_matrix::Paper paper) {
  return std::make_unique<PdfFolderSink>(std::move(folder), std::move(printer), paper);
}

std::unique_ptr<PrinterSink> cups_pdf_sink(std::string queue, std::string title, dot_matrix::Paper paper) {
  return std::make_unique<CupsPdfSink>(std::move(queue), std::move(title), paper);
}

}  // namespace pc::host
