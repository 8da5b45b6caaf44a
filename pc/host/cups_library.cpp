// Opens libcups on first use and looks up the calls the print service's printer makes.
#include "pc/host/cups_library.h"

#include "pc/host/library_calls.h"

namespace pc::host {

namespace {

struct Loaded {
  CupsLibrary calls{};
  bool ok = false;
  std::string why;
};

Loaded load() {
  Loaded l;
  LibraryCalls lib("libcups.so.2");
  CupsLibrary& c = l.calls;
  l.ok = lib.find("httpConnect2", c.httpConnect2) && lib.find("httpClose", c.httpClose) &&
         lib.find("cupsServer", c.cupsServer) && lib.find("ippPort", c.ippPort) &&
         lib.find("cupsEncryption", c.cupsEncryption) && lib.find("cupsLastErrorString", c.cupsLastErrorString) &&
         lib.find("cupsCreateJob", c.cupsCreateJob) && lib.find("cupsStartDocument", c.cupsStartDocument) &&
         lib.find("cupsWriteRequestData", c.cupsWriteRequestData) &&
         lib.find("cupsFinishDocument", c.cupsFinishDocument) && lib.find("cupsCancelJob2", c.cupsCancelJob2) &&
         lib.find("cupsGetNamedDest", c.cupsGetNamedDest) && lib.find("cupsGetOption", c.cupsGetOption) &&
         lib.find("cupsFreeDests", c.cupsFreeDests);
  l.why = lib.why();
  return l;
}

}  // namespace

const CupsLibrary* cups_library(std::string& why) {
  static const Loaded loaded = load();
  why = loaded.why;
  return loaded.ok ? &loaded.calls : nullptr;
}

}  // namespace pc::host
