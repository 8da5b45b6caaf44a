// Where the running program's own file lies: the suite finds its data and its printer module
// from there (bin/../share/desk, bin/../lib/desk), in the build tree as wherever it is installed.
// Through the C library, which every program has mapped already, rather than std::filesystem,
// whose code would be linked into each program and run at every start.
#pragma once

#include <string>
#include <string_view>

namespace pc::host {

// The folder of the program's file as an absolute path ending in a slash ("/a/b/bin/");
// empty when the kernel does not tell.
std::string own_folder();

// `relative`, a path such as "../lib/desk/desk-printers.so", taken from the program's folder,
// each leading "../" removing the folder's last name ("/a/b/lib/desk/desk-printers.so"): by
// name, as the build laid the folders out, whatever links the way there holds. Empty when the
// folder is not known.
std::string beside_own_folder(std::string_view relative);

}  // namespace pc::host
