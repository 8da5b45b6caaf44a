// What a printer target writes to: one class per kind of target (a file, a device, a command,
// a print queue of the system's print service, the virtual printer's PDF), behind one interface with a notion of jobs.
// Only the target's writer thread calls a sink, except probe() where quick_probe() says so;
// a call may block for a while (a write at most its time-out), never for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/host/printers/dot_matrix/paper.h"

namespace pc::host {

// What a target can be, from the BIOS's point of view.
enum class PrinterCondition : uint8_t {
  ready,
  busy,          // it takes nothing at the moment
  out_of_paper,  // a full disk, a device without paper
  off_line,      // not there: a missing folder, a command that cannot run, a stopped queue
  io_error,      // a write failed
};

struct PrinterFault {
  PrinterCondition condition = PrinterCondition::ready;
  std::string reason;  // "the folder /x does not exist", "exit status 1: lp: ..."
  bool ok() const { return condition == PrinterCondition::ready; }
};

class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // A printout begins: a file is opened, a command started, a job created. A busy fault: the
  // printer is another program's for now (a file that another printout holds); it is asked again
  // soon.
  virtual bool begin_job(PrinterFault& fault) = 0;
  // Writes up to `n` bytes of a begun job, waiting at most `timeout_ms` for the target to take
  // any; the count it took (0: none in time), or -1 with the fault (the job is then over). A sink
  // may have sent bytes on that it does not count as taken yet (a command that has not read
  // them): they are at the start of `data` when it is called again.
  virtual long write(const char* data, std::size_t n, int timeout_ms, PrinterFault& fault) = 0;
  // The printout is complete. False with the reason when the job failed (a command that ended
  // with an error or wrote to its standard error, a queue that refused the job).
  virtual bool end_job(PrinterFault& fault) = 0;
  // Drops the job in progress: the command is stopped, the queued job cancelled.
  virtual void cancel_job() = 0;
  // Called from another thread: a blocking call (a command that does not finish) gives up
  // soon, stopping what it waits for.
  virtual void interrupt() {}
  // What the target says of itself without printing; ready when it cannot tell.
  virtual PrinterFault probe() { return {}; }
  // True when probe() is cheap and safe from any thread, so a status call may ask it at once;
  // else the writer thread asks it now and then.
  virtual bool quick_probe() const { return true; }
  // True when probe() tells every failure a first write would meet (a file: its folder, its
  // rights, its disk). Else the target lets one character wait at a time until the sink has
  // taken one, so that a failure is known before the program goes on.
  virtual bool probe_tells_all() const { return false; }
};

// A host error of a write or an open as the printer's condition, with `what` and the error's text
// as the reason.
PrinterFault fault_of(int err, const std::string& what);

// The BIOS status of a line-printer device's LPGETSTATUS byte (the time-out bit is the BIOS's).
constexpr uint8_t bios_status_of_lp(int lp_status) { return static_cast<uint8_t>((lp_status & 0xF8) ^ 0x48); }

// The sinks, by kind. `path` of a file whose folder is made when missing (the default file)
// has `make_folder` set. The print service's and the virtual printer's sinks come from the
// printers' module (printer_module.h).
std::unique_ptr<PrinterSink> file_sink(std::string path, bool make_folder);
std::unique_ptr<PrinterSink> device_sink(std::string path);
std::unique_ptr<PrinterSink> command_sink(std::string command);
// `queue` empty: the print service's default destination. `format`: the documents' MIME type.
std::unique_ptr<PrinterSink> cups_sink(std::string queue, std::string title,
                                       std::string format = "application/vnd.cups-raw");
// The virtual dot-matrix printer: each printout a PDF file in `folder`, named by the date and time
// it began and `printer`; or the rendered PDF as the job of the print service's `queue`.
std::unique_ptr<PrinterSink> pdf_folder_sink(std::string folder, std::string printer, dot_matrix::Paper paper);
std::unique_ptr<PrinterSink> cups_pdf_sink(std::string queue, std::string title, dot_matrix::Paper paper);

}  // namespace pc::host
