// The texts the directory editor shows, in code page 437.
#pragma once

#include "pc/machine/cp437.h"

namespace teledit::texts {

using pc::literals::operator""_dos;

// Loading and saving.
inline const char* const kDataError = "TEL DATA ERROR.  Use the TELRESTR command to restore the backup data."_dos;
inline const char* const kTooLarge = "Insufficient memory for your phone directory."_dos;
inline const char* const kNotSaved = "Directory not saved. Check drive or insert a new formatted diskette."_dos;
inline const char* const kSaving = "Saving phone directory."_dos;
inline const char* const kSavedEffective = "Directory saved and changes effective."_dos;
inline const char* const kSavedDeferred = "Directory saved - changes become effective "_dos;
inline const char* const kAfterReset = "after next system reset."_dos;
inline const char* const kWhenInstalled = "when TEL is installed."_dos;

// Start-up and end.
inline const char* const kUnknownOption = "****** Unknown option specified ******"_dos;
inline const char* const kFormat = "Format is:  TELedit [/M]"_dos;
inline const char* const kAbort = "ABORT:- "_dos;

// Main screen.
inline const char* const kTitle = "Phone Directory Editor"_dos;
inline const char* const kEnterLastName = "Enter last name:"_dos;
inline const char* const kDirectorySize = "Directory size:"_dos;
inline const char* const kNewFile = "New file"_dos;
inline const char* const kFull = "Directory FULL"_dos;
inline const char* const kPressEnter = "Press Enter to continue..."_dos;
inline const char* const kQuit = "Quit"_dos;
inline const char* const kSavePhoneDirectory = "Save phone directory"_dos;
inline const char* const kPrintDirectory = "Print directory"_dos;
inline const char* const kPrintMini = "Print mini directory"_dos;
inline const char* const kSeeDirectory = "See directory"_dos;

// Quit dialog.
inline const char* const kChangesNotSaved = "Changes were made to the phone directory but were not saved."_dos;
inline const char* const kPressOneOf = "Please press one of the following keys:"_dos;
inline const char* const kSaveAndQuit = "Save the changes and quit."_dos;
inline const char* const kQuitWithout = "Quit without saving the changes."_dos;
inline const char* const kReturn = "Return to TELedit."_dos;

// Record screen.
inline const char* const kLastName = "Last name:"_dos;
inline const char* const kInitials = "Initials:"_dos;
inline const char* const kPhoneNumber = "Phone Number:"_dos;
inline const char* const kExtension = "Extension:"_dos;
inline const char* const kComments = "Comments:"_dos;
inline const char* const kChangeFormat = "Change number format"_dos;
inline const char* const kUpdateDirectory = "Update directory"_dos;
inline const char* const kNotFoundFull = "A matching record was not found and the directory is FULL."_dos;
inline const char* const kDeleteSome = "You must delete some other record(s) before a new"_dos;
inline const char* const kMayBeAdded = "record may be added."_dos;
inline const char* const kRecordDeleted = "Record deleted.  To save the information as a new record, press F10."_dos;
inline const char* const kToReturn = "To return to the first screen and delete the record permanently, press Esc."_dos;
inline const char* const kNameBlank = "To save this record, last name cannot be blank."_dos;
inline const char* const kNextMatch = "Next matching entry"_dos;
inline const char* const kPreviousMatch = "Previous matching entry"_dos;
inline const char* const kDeleteRecord = "Delete this record"_dos;
inline const char* const kCreateRecord = "Create a new record"_dos;
inline const char* const kExisting = "Existing record"_dos;
inline const char* const kNew = "New record"_dos;

// Listing.
inline const char* const kForward = "Forward"_dos;
inline const char* const kBackward = "Backward"_dos;
inline const char* const kPressEsc = "Press Esc to quit."_dos;

// Printing.
inline const char* const kPrinting = "Printing.  Press Esc to quit."_dos;
inline const char* const kMakeReady = "Please make the printer ready."_dos;
inline const char* const kSpaceOrEsc = "Press the space bar to continue or Esc to quit."_dos;
inline const char* const kHeading = "Phone Directory\r\n\r\n"_dos;

// Key names.
inline const char* const kF1 = "F1"_dos;
inline const char* const kF2 = "F2"_dos;
inline const char* const kF3 = "F3"_dos;
inline const char* const kF8 = "F8"_dos;
inline const char* const kF9 = "F9"_dos;
inline const char* const kF10 = "F10"_dos;
inline const char* const kEsc = "Esc"_dos;
inline const char* const kPgDn = "PgDn"_dos;
inline const char* const kPgUp = "PgUp"_dos;

// validate_key's refusals.
inline const char* const kDigitOnly = "Digit only field."_dos;
inline const char* const kHexOnly = "Hex only field."_dos;
inline const char* const kAlphaNumericOnly = "Alpha-Numeric only field"_dos;
inline const char* const kAlphaOnly = "Alpha only field"_dos;
inline const char* const kPrintableOnly = "Printable character only field."_dos;
inline const char* const kAsciiOnly = "ASCII character only field."_dos;
inline const char* const kUnknownType = "Unknown field type"_dos;

}  // namespace teledit::texts
