// The installer's texts as DOS prints them (function 09h: each ends with "$"), and the two
// texts a copy carries in its SpoolBlock.
#pragma once

#include <cstddef>

#include "pc/machine/cp437.h"

namespace spl::texts {

using namespace pc::literals;

inline constexpr const char* kSizeTooBig = "\n\aBuffer may be no larger than 62 KB.\r\n$"_dos;
inline constexpr const char* kNoMemory = "\n\aBuffer requested is too large for available memory\r\n$"_dos;
inline constexpr const char* kBadPrinter = "\n\aInvalid printer port.\r\n$"_dos;
inline constexpr const char* kRemoved = "\nSPL removed from memory.\r\n$"_dos;
inline constexpr const char* kSomethingAfter = "\nSomething has been added to memory after SPL\r\n$"_dos;
inline constexpr const char* kNotChanged = "\nBuffer size was not changed.\r\n$"_dos;

inline constexpr const char* kTitleBox =
    "\r\n\n"
    "╔════════════════════════════════════╗\r\n"
    "║        Printer Spool Warden        ║\r\n"
    "║                                    ║\r\n"
    "║            Version  1.1            ║\r\n"
    "║                                    ║\r\n"
    "║       Desk suite release 1.0       ║\r\n"
    "║                                    ║\r\n"
    "║        For the PC and Linux        ║\r\n"
    "║                                    ║\r\n"
    "║  Enter  \"SPL ?\"  for explanation.  ║\r\n"
    "╚════════════════════════════════════╝\r\n$"_dos;

inline constexpr const char* kHelp =
    "Syntax:\r\n"
    "   SPL [ss] [P=pp]\r\n"
    "\n"
    "Where:\r\n"
    "   ss: size of buffer in KB (1 KB=1024 characters)\r\n"
    "       default: 16 KB\r\n"
    "       maximum: 62 KB\r\n"
    "   pp: which printer (pp = 1, 2, or 3)\r\n"
    "       Can install more than one copy of SPL, one for each\r\n"
    "       printer attached.\r\n"
    "\r\n"
    "The brackets indicate optional parameters.\r\n"
    "\r\n"
    "Examples:\r\n"
    " To install SPL with a 16 KB buffer enter:  SPL\r\n"
    " or, to install with a 20 KB buffer enter:  SPL 20\r\n"
    "\r\n"
    "To Clear the buffer, press:     Alt-LeftShift-X\r\n"
    "To begin a new document, press: Alt-LeftShift-B\r\n"
    "\r\n"
    "Complete Printer Spool Warden control is available with the SPLC command.\r\n$"_dos;

// The start of a copy's identification text; the rest is our release line, padded with blanks.
inline constexpr const char kIdentification[] =
    "EXTSTD PRINTER SPOOL WARDEN  Version 1.1  Desk suite release 1.0 for the PC and Linux";

// A copy's status text with its three 4-character fields blank; they lie in columns 19-22.
inline constexpr const char kStatusTemplate[] =
    "\r\nSize of buffer:        KB\r\n"
    "Remaining memory:      KB\r\n"
    "Printer:              \r\n$";
inline constexpr std::size_t kFieldColumn = 18;  // from 0
inline constexpr std::size_t kFieldWidth = 4;

}  // namespace spl::texts
