// telrestr: puts the backup TEL.BAK back as TEL.DAT, with the same crash-safe replacement as the
// editor's save; TEL.BAK stays as it is.
#pragma once

namespace pc {
class Machine;
}

namespace telrestr {

// 0 when TEL.DAT was restored, 1 when there was nothing to restore or it could not be done, 2
// for a command line it cannot use.
int telrestr_main(pc::Machine& m);

}  // namespace telrestr
