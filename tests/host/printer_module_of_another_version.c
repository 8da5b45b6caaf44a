// A printers' module of another version than the programs' (with no functions at all), or with
// DESK_NO_TABLE one whose entry gives no table: the programs must refuse it with the reason,
// without calling into it. In C, as the table is.
#include "pc/host/printers/printer_module_table.h"

static const desk_printer_module_table table = {.version = DESK_PRINTER_MODULE_VERSION + 1};

__attribute__((visibility("default"))) const desk_printer_module_table* desk_printer_module(void) {
#ifdef DESK_NO_TABLE
  return NULL;
#else
  return &table;
#endif
}
