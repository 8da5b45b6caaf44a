// Calls looked up in a shared library that is opened at run time, the first time it is needed, so
// that a program which never needs it neither loads it nor the libraries it pulls in.
#pragma once

#include <dlfcn.h>

#include <string>

namespace pc::host {

class LibraryCalls {
 public:
  // Opens the library by its versioned name; the handle stays open for the life of the program.
  explicit LibraryCalls(const char* name) : name_(name), handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
      const char* reason = dlerror();
      why_ = reason ? reason : std::string("cannot load ") + name;
    }
  }

  // Sets `call` to the library's function `symbol`; false (and why) when the library is missing
  // or lacks it. Once a look-up has failed, the later ones fail too and keep the first reason.
  template <typename Call>
  bool find(const char* symbol, Call& call) {
    call = handle_ && why_.empty() ? reinterpret_cast<Call>(dlsym(handle_, symbol)) : nullptr;
    if (!call && why_.empty()) why_ = std::string(name_) + " has no " + symbol;
    return call != nullptr;
  }

  const std::string& why() const { return why_; }

 private:
  const char* name_;
  void* handle_;
  std::string why_;
};

}  // namespace pc::host
