// The viewer on a document from outside: the input is NAME.CON, NAME.LUT and NAME.QTA (each of
// the first two preceded by its 16-bit length), shown with the menu, a topic, paging and the
// end of the text.
#include "fuzz/headless_rig.h"
#include "pageman/pageman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::HeadlessRig rig;
  std::vector<std::string_view> parts = fuzz::split_input(data, size, 3);
  auto& pc = rig.fresh({{"DOC.CON", parts[0]}, {"DOC.LUT", parts[1]}, {"DOC.QTA", parts[2]}});
  using namespace pc::keys;
  pc.keys({kDown, kEnter, kPgDn, kPgDn, kEnd, kUp, kHome, kEsc, kEnd, kEnter, kEsc, kEsc});
  rig.run(pageman::pageman_main, " DOC");
  return 0;
}
