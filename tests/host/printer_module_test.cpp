// The printers' module as the programs load it: a module that cannot be loaded (not there, not a
// shared object, of another version) makes every printer it would give off line with the
// reason, and nothing else; the tests' own module, found beside the executable, gives working
// printers.
#include <dlfcn.h>
#include <gnu/libc-version.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pc/host/printers/printer_module.h"
#include "pc/host/printers/printer_target.h"
#include "tests/support/test_folder.h"

namespace pc::host {
namespace {

using namespace printer_bits;

// A shared object that is no printers' module: the C library (found by a function of its own that
// no sanitizer intercepts).
std::string c_library() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info);
  return info.dli_fname ? info.dli_fname : "";
}

TEST(PrinterModule, OneThatCannotBeLoadedMakesItsPrintersOffLineWithTheReason) {
  test_support::TestFolder folder("printer-module-test");
  folder.put("lib/desk/desk-printers.so", std::string(4096, 'x'));  // not a shared object
  const struct {
    std::string path;
    std::string error;  // what the dynamic loader says, in the reason
  } modules[] = {
      {folder.at("gone/desk-printers.so").string(), "cannot open shared object file: No such file or directory"},
      {folder.at("lib/desk/desk-printers.so").string(), "invalid ELF header"},
      {c_library(), "undefined symbol: desk_printer_module"},
      {PRINTER_MODULE_OF_ANOTHER_VERSION, std::string(PRINTER_MODULE_OF_ANOTHER_VERSION) + " is of version " +
                                              std::to_string(DESK_PRINTER_MODULE_VERSION + 1) +
                                              ", the program needs version " +
                                              std::to_string(DESK_PRINTER_MODULE_VERSION)},
      {PRINTER_MODULE_WITHOUT_TABLE, std::string(PRINTER_MODULE_WITHOUT_TABLE) + " gives no table of printers"},
  };
  for (const auto& m : modules) {
    SCOPED_TRACE(m.path);
    PrinterModule module = PrinterModule::load(m.path);
    std::unique_ptr<PrinterTarget> targets[] = {
        std::make_unique<PrinterTarget>("cups:q", PrinterTarget::Kind::cups,
                                        module.cups_sink("q", "t", "application/vnd.cups-raw")),
        std::make_unique<PrinterTarget>("pdf:" + folder.root(), PrinterTarget::Kind::pdf,
                                        module.pdf_folder_sink(folder.root(), "LPT1", dot_matrix::kA4)),
        std::make_unique<PrinterTarget>("cups-pdf:q", PrinterTarget::Kind::cups_pdf,
                                        module.cups_pdf_sink("q", "t", dot_matrix::kA4)),
    };
    for (auto& p : targets) {
      SCOPED_TRACE(p->report().setting);
      EXPECT_EQ(p->status(), kOffLine);
      std::string reason = p->report().reason;
      EXPECT_EQ(reason.rfind("the print service module cannot be loaded: ", 0), 0u) << reason;
      EXPECT_NE(reason.find(m.error), std::string::npos) << reason;
      EXPECT_EQ(p->write('x') & kNotTaken, kNotTaken);
      EXPECT_EQ(p->status(), kOffLine);
    }
  }
}

TEST(PrinterModule, TheProgramsFindItBesideTheirOwnFile) {
  std::string path = installed_printer_module_path();
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string folder = exe.substr(0, exe.rfind("/bin/"));
  EXPECT_EQ(path, folder + "/lib/desk/desk-printers.so");
  test_support::TestFolder out("printer-module-test");
  PrinterTarget p("pdf:" + out.root());
  EXPECT_EQ(p.status(), kReady) << p.report().reason;
}

}  // namespace
}  // namespace pc::host
