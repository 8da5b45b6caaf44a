// telcsv: the directory TEL.DAT to the formats address books speak and back: CSV with a header
// row, and vCard 3.0 or 4.0. Importing follows the editor's rules and writes TEL.DAT the way the
// editor saves it, keeping the previous one as TEL.BAK; a file is written the same safe way, a
// pipe, terminal or device straight, and "-" is standard input or output.
#pragma once

namespace pc {
class Machine;
}

namespace telcsv {

// `telcsv [--format csv|vcard] [--vcard-version 3|4] export|import FILE`; 0 done, 1 refused or
// failed.
int telcsv_main(pc::Machine& m);

}  // namespace telcsv
