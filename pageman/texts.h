// The viewer's messages, prompts and key lines, as they appear on the screen. Each ends with "$",
// the end mark of DOS text output and of `show_at`.
#pragma once

#include "pc/machine/cp437.h"

namespace pageman::texts {

using namespace pc::literals;

// Start-up and early exits, through DOS console output.
inline constexpr const char* kNoContents = "\r\n.CON file not found or not specified.\r\n$"_dos;
inline constexpr const char* kNotFound = " not found.  Press any key when corrected.\r\n$"_dos;
inline constexpr const char* kNameTooLong = "\r\nDocument name longer than 8 characters.\r\n$"_dos;
inline constexpr const char* kNoTopics = "\r\n.CON file holds no topics.\r\n$"_dos;
inline constexpr const char* kNoLookupEntries = "\r\n.LUT file holds no topics.\r\n$"_dos;

// Topic menu.
inline constexpr const char* kMenuKeyLine = "F1-Help     F6-Print All      Esc-Menu$"_dos;
inline constexpr const char* kMenuInstruction = "Use ↓ or ↑ to select; press Enter ◄─┘.$"_dos;
inline constexpr const char* kChooseLast = "Choose last topic to print; press F4.$"_dos;
inline constexpr const char* kChooseFirst = "Choose first topic to print; press F2.$"_dos;
inline constexpr const char* kMenuHelpKeyLine = "◄─┘ More Help               Esc-Topics$"_dos;

// Text display.
inline constexpr const char* kTextKeyLine = "F1-Help    Use ↓,↑,◄-,-►    Esc-Topics$"_dos;
inline constexpr const char* kTextHelpKeyLine = "◄─┘ More Help                 Esc-Text$"_dos;
inline constexpr const char* kEndOfText = "End of text reached\a$"_dos;
inline constexpr const char* kEraser = "                     $"_dos;  // 21 blanks

// Diskette prompt.
inline constexpr const char* kInsertDiskette = "Insert Diskette $"_dos;
inline constexpr const char* kPressEnterWhenReady = "Press Enter when ready.$"_dos;

// Printing.
inline constexpr const char* kAlignPaper = "Align paper in printer.$"_dos;
inline constexpr const char* kPressEnterToPrint = "Press Enter to print or Esc to cancel.$"_dos;
inline constexpr const char* kSwitchPrinterOn = "Make sure printer is switched on.\a$"_dos;

}  // namespace pageman::texts
