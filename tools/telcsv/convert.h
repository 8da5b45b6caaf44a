// telcsv: the directory TEL.DAT to the formats address books speak and back: CSV with a header
// row, and vCard 3.0 or 4.0. Importing follows the editor's rules and writes TEL.DAT the way the
// editor saves it, keeping the previous one as TEL.BAK; a file is written the same safe way, a
// pipe, terminal or device straight, and "-" is standard input or output.
#pragma once

#include <functional>

namespace pc {
class Machine;
}

namespace telcsv {

// Whether the reader of the host's standard output has closed it; empty where there is no host.
using ReaderGone = std::function<bool()>;

// `telcsv [--format csv|vcard] [--vcard-version 3|4] export|import FILE`; 0 done, 1 refused or
// failed, 2 for a command line it cannot use. An export to "-" that fails because
// `reader_gone` says its reader has gone ends quietly, with 0.
int telcsv_main(pc::Machine& m, const ReaderGone& reader_gone);

}  // namespace telcsv
