// deskprint on Linux.
#include <cstdlib>
#include <iostream>

#include "tools/deskprint/deskprint.h"

int main(int argc, char** argv) {
  return deskprint::deskprint_main(argc, argv, std::getenv("DESK_PAPER"), std::cout, std::cerr);
}
