// Printer sinks on the host's own file system: a file (opened for appending for each printout,
// and locked for its length, so that two programs printing to it never mix their printouts)
// and a device (a line printer, a serial line: written without blocking, its state read from
// the line-printer driver where it has one).
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "pc/dos/files/host_files.h"
#include "pc/host/printers/printer_sink.h"

namespace pc::host {

namespace {

std::string error_text(int err) { return std::strerror(err); }

void make_folders(const std::string& file) {
  for (std::size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1))
    mkdir(file.substr(0, at).c_str(), 0700);
}

// Waits until `fd` takes data or `timeout_ms` passes; false on time-out.
bool writable(int fd, int timeout_ms) {
  pollfd p{fd, POLLOUT, 0};
  int n;
  while ((n = poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
  }
  return n > 0;
}

class FileSink : public PrinterSink {
 public:
  FileSink(std::string path, bool make_folder) : path_(std::move(path)), make_folder_(make_folder) {}
  ~FileSink() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool begin_job(PrinterFault& fault) override {
    // The rest of a printout whose write failed goes on in the file it holds, unless the file has
    // been removed meanwhile (to make room).
    struct stat st{};
    if (fd_ >= 0 && fstat(fd_, &st) == 0 && st.st_nlink > 0) return true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (make_folder_) make_folders(path_);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) {
      fault = fault_of(errno, "cannot open " + path_);
      return false;
    }
    // Another program's printout holds the file until its end (closing it lets go); a file that
    // cannot be locked is printed into all the same.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd_);
      fd_ = -1;
      fault = {PrinterCondition::busy, "another program is printing to " + path_};
      return false;
    }
    return true;
  }

  long write(const char* data, std::size_t n, int, PrinterFault& fault) override {
    ssize_t done;
    while ((done = ::write(fd_, data, n)) < 0 && errno == EINTR) {
    }
    if (done > 0) return done;
    fault = fault_of(done < 0 ? errno : ENOSPC, "cannot write " + path_);
    return -1;
  }

  bool end_job(PrinterFault& fault) override {
    int fd = fd_;
    fd_ = -1;
    if (fd < 0 || ::close(fd) == 0) return true;
    fault = fault_of(errno, "cannot write " + path_);
    return false;
  }

  void cancel_job() override {
    PrinterFault ignored;
    end_job(ignored);
  }

  // A missing folder, a folder that is not ours to write in, a full disk: told before the
  // first character, so that a program can show its prompt.
  PrinterFault probe() override {
    std::string folder = host_folder_of(path_);
    struct stat st{};
    if (stat(folder.c_str(), &st) != 0) {
      if (make_folder_) return {};
      return {PrinterCondition::off_line, "the folder " + folder + " does not exist"};
    }
    if (!S_ISDIR(st.st_mode)) return {PrinterCondition::off_line, folder + " is not a folder"};
    if (access(path_.c_str(), W_OK) != 0 && errno != ENOENT)
      return {PrinterCondition::off_line, "cannot write " + path_ + ": " + error_text(errno)};
    if (access(path_.c_str(), F_OK) != 0 && access(folder.c_str(), W_OK) != 0)
      return {PrinterCondition::off_line, "cannot make " + path_ + ": " + error_text(errno)};
    struct statvfs vs{};
    if (statvfs(folder.c_str(), &vs) == 0 && vs.f_bavail == 0 && geteuid() != 0)
      return {PrinterCondition::out_of_paper, "the disk of " + folder + " is full"};
    return {};
  }

  bool probe_tells_all() const override { return true; }

 private:
  std::string path_;
  bool make_folder_;
  int fd_ = -1;
};

class DeviceSink : public PrinterSink {
 public:
  explicit DeviceSink(std::string path) : path_(std::move(path)) {}
  ~DeviceSink() override {
    if (int fd = fd_.load(); fd >= 0) ::close(fd);
  }

  // The device stays open from its first use on: its status is read through it.
  bool begin_job(PrinterFault& fault) override { return open_device(fault); }

  long write(const char* data, std::size_t n, int timeout_ms, PrinterFault& fault) override {
    int fd = fd_.load();
    if (!writable(fd, timeout_ms)) return 0;
    ssize_t done;
    while ((done = ::write(fd, data, n)) < 0 && errno == EINTR) {
    }
    if (done >= 0) return done;
    if (errno == EAGAIN) return 0;
    fault = fault_of(errno, "cannot write " + path_);
    return -1;
  }

  bool end_job(PrinterFault&) override { return true; }
  void cancel_job() override {}

  PrinterFault probe() override {
    PrinterFault f;
    if (!open_device(f)) return f;
    int lp = 0;
    if (ioctl(fd_.load(), LPGETSTATUS, &lp) != 0) return {};  // a device that tells nothing
    uint8_t bios = bios_status_of_lp(lp);  // not busy bit 7, paper out bit 5, selected bit 4
    if (bios & 0x20) return {PrinterCondition::out_of_paper, path_ + " reports no paper"};
    if (!(bios & 0x10)) return {PrinterCondition::off_line, path_ + " is not selected (off line)"};
    if (bios & 0x08) return {PrinterCondition::io_error, path_ + " reports an error"};
    if (!(bios & 0x80)) return {PrinterCondition::busy, path_ + " is busy"};
    return {};
  }

 private:
  bool open_device(PrinterFault& fault) {
    if (fd_.load() >= 0) return true;
    int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      fault = fault_of(errno, "cannot open " + path_);
      return false;
    }
    int expected = -1;
    if (!fd_.compare_exchange_strong(expected, fd)) ::close(fd);  // opened by the other thread meanwhile
    return true;
  }

  std::string path_;
  std::atomic<int> fd_{-1};
};

}  // namespace

std::unique_ptr<PrinterSink> file_sink(std::string path, bool make_folder) {
  return std::make_unique<FileSink>(std::move(path), make_folder);
}

std::unique_ptr<PrinterSink> device_sink(std::string path) { return std::make_unique<DeviceSink>(std::move(path)); }

}  // namespace pc::host
