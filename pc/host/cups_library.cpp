// Opens libcups on first use and looks up the calls the print service's printer makes.
#include "pc/host/cups_library.h"

#include <dlfcn.h>

namespace pc::host {

namespace {

constexpr const char* kLibraryName = "libcups.so.2";

struct Loaded {
  CupsLibrary calls{};
  bool ok = false;
  std::string why;
};

template <typename Call>
bool look_up(void* handle, const char* name, Call& call, std::string& why) {
  call = reinterpret_cast<Call>(dlsym(handle, name));
  if (!call) why = std::string(kLibraryName) + " has no " + name;
  return call != nullptr;
}

Loaded load() {
  Loaded l;
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    l.why = reason ? reason : std::string("cannot load ") + kLibraryName;
    return l;
  }
  CupsLibrary& c = l.calls;
  l.ok = look_up(handle, "httpConnect2", c.httpConnect2, l.why) && look_up(handle, "httpClose", c.httpClose, l.why) &&
         look_up(handle, "cupsServer", c.cupsServer, l.why) && look_up(handle, "ippPort", c.ippPort, l.why) &&
         look_up(handle, "cupsEncryption", c.cupsEncryption, l.why) &&
         look_up(handle, "cupsLastErrorString", c.cupsLastErrorString, l.why) &&
         look_up(handle, "cupsCreateJob", c.cupsCreateJob, l.why) &&
         look_up(handle, "cupsStartDocument", c.cupsStartDocument, l.why) &&
         look_up(handle, "cupsWriteRequestData", c.cupsWriteRequestData, l.why) &&
         look_up(handle, "cupsFinishDocument", c.cupsFinishDocument, l.why) &&
         look_up(handle, "cupsCancelJob2", c.cupsCancelJob2, l.why) &&
         look_up(handle, "cupsGetNamedDest", c.cupsGetNamedDest, l.why) &&
         look_up(handle, "cupsGetOption", c.cupsGetOption, l.why) &&
         look_up(handle, "cupsFreeDests", c.cupsFreeDests, l.why);
  return l;  // the handle stays open: the calls are used until the program ends
}

}  // namespace

const CupsLibrary* cups_library(std::string& why) {
  static const Loaded loaded = load();
  why = loaded.why;
  return loaded.ok ? &loaded.calls : nullptr;
}

}  // namespace pc::host
