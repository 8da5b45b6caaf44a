// Whether a machine holds anything resident: a block of its memory arena that a program kept
// when it ended. The resident host lives as long as this is true.
#pragma once

namespace pc {
class Machine;
}

namespace pc::link {

bool anything_resident(const Machine& m);

}  // namespace pc::link
