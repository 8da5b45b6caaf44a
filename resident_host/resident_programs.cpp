// The table of the suite's resident programs.
#include "resident_host/resident_programs.h"

#include "spl/spl.h"
#include "tools/tel/tel.h"

namespace residents {

pc::link::Programs resident_programs() { return {{"spl", spl::spl_main}, {"tel", tel::tel_main}}; }

pc::link::PrintRoom resident_print_room() { return spl::ring_room; }

}  // namespace residents
