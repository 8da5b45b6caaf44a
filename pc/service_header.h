// Included first by every header of the PC's BIOS and DOS services. Programs talk to the PC only
// through pc/calls/ and the machine's public interface (pc/machine/); the build defines
// DESK_PC_SERVICES for the PC's own libraries, its backends, the resident host and the tests
// alone, so a program that includes a service header stops here.
#pragma once

#ifndef DESK_PC_SERVICES
#error "a service header of the virtual PC: programs use pc/calls/ and pc/machine/ (see docs/architecture.md)"
#endif
