// The check of a file specification (drive, path, 8 + 3 name), which also splits it into its
// directory and name parts and normalises the text it is given.
#pragma once

#include <string>

namespace pc {
class Machine;
}

namespace dkcfg {

// 1 when `filespec` is a valid file specification, else 0. Cuts the blanks around `filespec`
// and a colon that ends a device name (PRN: becomes PRN). `dir` gets the drive, a colon and the path (a single
// backslash for the root); `name` the name, after the drive and colon when `filespec` named a drive.
int check_filespec(pc::Machine& m, char* filespec, std::string& dir, std::string& name);

// The decimal number at the start of `text` (after blanks), within `count` characters; false
// when there is none.
bool decimal_value(const char* text, int count, int& value);

}  // namespace dkcfg
