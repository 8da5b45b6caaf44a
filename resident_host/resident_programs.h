// The programs of the suite that may stay resident, by the names they are typed as. A resident
// host runs its programs from this table whichever of them started it, so one host serves all.
#pragma once

#include "resident_host/resident_host.h"

namespace residents {

pc::link::Programs resident_programs();
// The room of the print buffers resident in a host's machine.
pc::link::PrintRoom resident_print_room();

}  // namespace residents
