// The printer of the system's print service (`cups:QUEUE`, `cups:` for the default destination):
// each printout is one job, raw (or of the format a rendering printer gives), streamed to the
// scheduler as it comes; the queue's state (a
// stopped queue, one that refuses jobs, one that is not there) is the printer's condition.
#include <cups/cups.h>

#include <sys/socket.h>

#include "pc/host/printers/printer_sink.h"

namespace pc::host {

namespace {

constexpr int kConnectTimeoutMs = 5000;

http_t* connect_to_scheduler() {
  return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr);
}

std::string last_error_text() {
  const char* text = cupsLastErrorString();
  return text && *text ? text : "the print service gave no reason";
}

class CupsSink : public PrinterSink {
 public:
  CupsSink(std::string queue, std::string title, std::string format)
      : queue_(std::move(queue)), title_(std::move(title)), format_(std::move(format)) {}
  ~CupsSink() override {
    if (job_) cancel_job();
    if (probe_http_) httpClose(probe_http_);
  }

  bool begin_job(PrinterFault& fault) override {
    http_ = connect_to_scheduler();
    if (!http_)
      return failed(fault, PrinterCondition::off_line,
                    "cannot reach the print service at " + std::string(cupsServer()));
    if (!destination(http_, fault)) return close_job(), false;
    job_ = cupsCreateJob(http_, name_.c_str(), title_.c_str(), 0, nullptr);
    if (!job_) {
      failed(fault, PrinterCondition::off_line, "the queue " + name_ + " refused the job: " + last_error_text());
      return close_job(), false;
    }
    if (cupsStartDocument(http_, name_.c_str(), job_, title_.c_str(), format_.c_str(), 1) != HTTP_STATUS_CONTINUE) {
      failed(fault, PrinterCondition::off_line, "the queue " + name_ + " refused the printout: " + last_error_text());
      cancel_job();
      return false;
    }
    return true;
  }

  long write(const char* data, std::size_t n, int, PrinterFault& fault) override {
    if (cupsWriteRequestData(http_, data, n) == HTTP_STATUS_CONTINUE) return static_cast<long>(n);
    failed(fault, PrinterCondition::io_error, "sending the printout to " + name_ + " failed: " + last_error_text());
    cancel_job();
    return -1;
  }

  bool end_job(PrinterFault& fault) override {
    bool ok = cupsFinishDocument(http_, name_.c_str()) <= IPP_STATUS_OK_CONFLICTING;
    if (!ok)
      failed(fault, PrinterCondition::io_error,
             "the queue " + name_ + " did not take the printout: " + last_error_text());
    close_job();
    return ok;
  }

  void cancel_job() override {
    if (job_) {
      // The job's own connection is in the middle of a request: the cancel goes on another.
      if (http_t* other = connect_to_scheduler()) {
        cupsCancelJob2(other, name_.c_str(), job_, 0);
        httpClose(other);
      }
    }
    close_job();
  }

  PrinterFault probe() override {
    if (!probe_http_) probe_http_ = connect_to_scheduler();
    if (!probe_http_)
      return {PrinterCondition::off_line, "cannot reach the print service at " + std::string(cupsServer())};
    PrinterFault fault;
    cups_dest_t* dest = nullptr;
    if (!find(probe_http_, dest, fault)) {
      httpClose(probe_http_);  // a scheduler that restarted: connect afresh next time
      probe_http_ = nullptr;
      return fault;
    }
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
    std::string why = message && *message ? std::string(": ") + message : std::string();
    if (state && std::string(state) == "5")
      fault = {PrinterCondition::off_line, "the queue " + name_ + " is stopped" + why};
    else if (accepting && std::string(accepting) == "false")
      fault = {PrinterCondition::off_line, "the queue " + name_ + " does not accept jobs" + why};
    cupsFreeDests(1, dest);
    return fault;
  }

  bool quick_probe() const override { return false; }

 private:
  bool failed(PrinterFault& fault, PrinterCondition c, std::string reason) {
    fault = {c, std::move(reason)};
    return false;
  }

  // The queue's name (the default destination's for `cups:`) and its entry.
  bool find(http_t* http, cups_dest_t*& dest, PrinterFault& fault) {
    dest = cupsGetNamedDest(http, queue_.empty() ? nullptr : queue_.c_str(), nullptr);
    if (!dest) {
      return failed(fault, PrinterCondition::off_line,
                    queue_.empty() ? "the print service has no default destination"
                                   : "the print service has no queue " + queue_);
    }
    name_ = dest->name;
    return true;
  }

  bool destination(http_t* http, PrinterFault& fault) {
    cups_dest_t* dest = nullptr;
    if (!find(http, dest, fault)) return false;
    cupsFreeDests(1, dest);
    return true;
  }

  void close_job() {
    if (http_) httpClose(http_);
    http_ = nullptr;
    job_ = 0;
  }

  std::string queue_, title_, format_;
  std::string name_;  // the queue jobs go to
  http_t* http_ = nullptr;
  http_t* probe_http_ = nullptr;
  int job_ = 0;
};

}  // namespace

std::unique_ptr<PrinterSink> cups_sink(std::string queue, std::string title, std::string format) {
  return std::make_unique<CupsSink>(std::move(queue), std::move(title), std::move(format));
}

}  // namespace pc::host
