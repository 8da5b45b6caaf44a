// The printer of the system's print service (`cups:QUEUE`, `cups:` for the default destination):
// each printout is one job, raw (or of the format a rendering printer gives), streamed to the
// scheduler as it comes; the queue's state (a
// stopped queue, one that refuses jobs, one that is not there) is the printer's condition.
// What a job has been sent is kept until the job has ended well: a job that fails part way (the
// scheduler goes away, refuses the rest) is cancelled, and the printout's next job sends it all
// again from its beginning, so that it is printed whole and once.
#include <cups/cups.h>

#include <sys/socket.h>

#include "pc/host/printers/module/cups_printer_sink.h"
#include "pc/host/printers/module/printout_copy.h"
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
  CupsSink(std::string queue, std::string title, std::string format, bool keeps_copy)
      : queue_(std::move(queue)), title_(std::move(title)), format_(std::move(format)), keeps_copy_(keeps_copy) {}
  ~CupsSink() override {
    cancel_job();
    if (probe_http_) httpClose(probe_http_);
  }

  bool begin_job(PrinterFault& fault) override {
    http_ = connect_to_scheduler();
    if (!http_)
      return failed(fault, PrinterCondition::off_line,
                    "cannot reach the print service at " + std::string(cupsServer()));
    if (!destination(http_, fault)) return close_job(), false;
    if (!cancel_failed_job()) {
      failed(fault, PrinterCondition::off_line, "the queue " + name_ + " did not cancel the job that failed");
      return close_job(), false;
    }
    job_ = cupsCreateJob(http_, name_.c_str(), title_.c_str(), 0, nullptr);
    if (!job_) {
      failed(fault, PrinterCondition::off_line, "the queue " + name_ + " refused the job: " + last_error_text());
      return close_job(), false;
    }
    if (cupsStartDocument(http_, name_.c_str(), job_, title_.c_str(), format_.c_str(), 1) != HTTP_STATUS_CONTINUE) {
      failed(fault, PrinterCondition::off_line, "the queue " + name_ + " refused the printout: " + last_error_text());
      drop_job();
      return false;
    }
    int err = 0;
    if (!sent_.replay([this](const char* data, std::size_t n) { return send(data, n); }, err)) {
      if (err) fault = fault_of(err, "cannot read the copy of the printout");
      else sending_failed(fault);
      drop_job();
      return false;
    }
    return true;
  }

  long write(const char* data, std::size_t n, int, PrinterFault& fault) override {
    if (!send(data, n)) {
      sending_failed(fault);
      drop_job();
      return -1;
    }
    int err = 0;
    if (!keeps_copy_ || sent_.append(data, n, err)) return static_cast<long>(n);
    fault = fault_of(err, "cannot keep a copy of the printout");
    drop_job();
    return -1;
  }

  bool end_job(PrinterFault& fault) override {
    if (cupsFinishDocument(http_, name_.c_str()) > IPP_STATUS_OK_CONFLICTING) {
      failed(fault, PrinterCondition::io_error,
             "the queue " + name_ + " did not take the printout: " + last_error_text());
      drop_job();
      return false;
    }
    close_job();
    sent_.clear();
    return true;
  }

  void cancel_job() override {
    drop_job();
    sent_.clear();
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

  bool send(const char* data, std::size_t n) {
    return cupsWriteRequestData(http_, data, n) == HTTP_STATUS_CONTINUE;
  }

  void sending_failed(PrinterFault& fault) {
    failed(fault, PrinterCondition::io_error, "sending the printout to " + name_ + " failed: " + last_error_text());
  }

  // The job in progress is given up: cancelled now, or, when the scheduler does not answer,
  // before the next job begins. What it was sent stays for that job.
  void drop_job() {
    if (job_) failed_job_ = job_;
    close_job();
    cancel_failed_job();
  }

  // True once the job that failed is cancelled, or the scheduler no longer has it. The cancel
  // goes on a connection of its own: the job's own may be in the middle of a request.
  bool cancel_failed_job() {
    if (!failed_job_) return true;
    http_t* other = connect_to_scheduler();
    if (!other) return false;
    cupsCancelJob2(other, name_.c_str(), failed_job_, 0);
    httpClose(other);
    ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL) return false;
    failed_job_ = 0;  // cancelled, or already over (not found, not possible)
    return true;
  }

  void close_job() {
    if (http_) httpClose(http_);
    http_ = nullptr;
    job_ = 0;
  }

  std::string queue_, title_, format_;
  bool keeps_copy_;   // else whoever sends the printout keeps it, and sends it again itself
  std::string name_;  // the queue jobs go to
  http_t* http_ = nullptr;
  http_t* probe_http_ = nullptr;
  int job_ = 0;
  int failed_job_ = 0;  // a job given up that the scheduler has not been heard to cancel
  PrintoutCopy sent_;   // what the printout's jobs were sent, until one ends well
};

}  // namespace

std::unique_ptr<PrinterSink> cups_sink(std::string queue, std::string title, std::string format) {
  return std::make_unique<CupsSink>(std::move(queue), std::move(title), std::move(format), true);
}

std::unique_ptr<PrinterSink> cups_sink_keeping_no_copy(std::string queue, std::string title, std::string format) {
  return std::make_unique<CupsSink>(std::move(queue), std::move(title), std::move(format), false);
}

}  // namespace pc::host
