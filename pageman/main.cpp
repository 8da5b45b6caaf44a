// pageman and pagemanw on the Linux terminal.
#include "pageman/pageman.h"
#include "pageman/window_layout.h"
#include "pc/host/host_main.h"

int main(int argc, char** argv) {
  return pc::host::run_on_host(argc, argv, pageman::pageman_main,
                               {pageman::kWide ? "pagemanw" : "pageman", true, true, pc::host::PathWords::documents});
}
