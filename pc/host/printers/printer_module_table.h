// What the printers' module, desk-printers.so, gives the programs: one table of C functions
// behind one C symbol. The module and the programs each carry their own copy of the C++ runtime,
// so nothing of C++ crosses between them: printers are opaque handles, texts are C strings, and
// no exception leaves a function of the table. A plain C header, so that its layout is C's.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The table's version. It grows by one whenever anything in this file changes; the programs
// refuse a module whose table has another.
#define DESK_PRINTER_MODULE_VERSION 1u

// A printer's condition: the values of pc::host::PrinterCondition.
enum {
  DESK_PRINTER_READY = 0,
  DESK_PRINTER_BUSY = 1,
  DESK_PRINTER_OUT_OF_PAPER = 2,
  DESK_PRINTER_OFF_LINE = 3,
  DESK_PRINTER_IO_ERROR = 4
};

// A condition and its reason: null when the printer is ready, else a text the module allocated
// and the caller hands back to free_reason.
typedef struct desk_printer_fault {
  int condition;
  char* reason;
} desk_printer_fault;

// A sheet; `name` ("a4", "letter") lives as long as the process.
typedef struct desk_printer_paper {
  const char* name;
  double width_pt;
  double height_pt;
} desk_printer_paper;

// One printer of the module, made by one of the table's makers and ended by close.
typedef struct desk_printer desk_printer;

// Each call means what pc::host::PrinterSink's of the same name means; a flag is 1 or 0.
typedef struct desk_printer_module_table {
  uint32_t version;  // DESK_PRINTER_MODULE_VERSION; first, so that any module's can be read

  // The program's debug log descriptor (-1: none), for the module's own copy of the log.
  void (*adopt_log)(int fd);

  // The makers; null when the module cannot make the printer (out of memory). `queue` empty:
  // the print service's default destination; `format`: the documents' MIME type.
  desk_printer* (*cups_printer)(const char* queue, const char* title, const char* format);
  desk_printer* (*pdf_folder_printer)(const char* folder, const char* printer, desk_printer_paper paper);
  desk_printer* (*cups_pdf_printer)(const char* queue, const char* title, desk_printer_paper paper);
  void (*close)(desk_printer* p);

  int (*begin_job)(desk_printer* p, desk_printer_fault* fault);
  long (*write)(desk_printer* p, const char* data, size_t n, int timeout_ms, desk_printer_fault* fault);
  int (*end_job)(desk_printer* p, desk_printer_fault* fault);
  void (*cancel_job)(desk_printer* p);
  void (*interrupt)(desk_printer* p);
  desk_printer_fault (*probe)(desk_printer* p);
  int (*quick_probe)(const desk_printer* p);
  int (*probe_tells_all)(const desk_printer* p);

  void (*free_reason)(char* reason);
} desk_printer_module_table;

// The module's one exported symbol, which gives its table.
#define DESK_PRINTER_MODULE_ENTRY "desk_printer_module"
const desk_printer_module_table* desk_printer_module(void);

#ifdef __cplusplus
}
#endif
