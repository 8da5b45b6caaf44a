// The system's print service library, opened the first time a `cups:` printer is used: a program
// that never prints through the print service neither loads it nor the libraries it pulls in
// (start-up time, memory).
#pragma once

#include <cups/cups.h>

#include <string>

namespace pc::host {

// The calls of libcups that the print service's printer makes.
struct CupsLibrary {
  decltype(&::httpConnect2) httpConnect2;
  decltype(&::httpClose) httpClose;
  decltype(&::cupsServer) cupsServer;
  decltype(&::ippPort) ippPort;
  decltype(&::cupsEncryption) cupsEncryption;
  decltype(&::cupsLastErrorString) cupsLastErrorString;
  decltype(&::cupsCreateJob) cupsCreateJob;
  decltype(&::cupsStartDocument) cupsStartDocument;
  decltype(&::cupsWriteRequestData) cupsWriteRequestData;
  decltype(&::cupsFinishDocument) cupsFinishDocument;
  decltype(&::cupsCancelJob2) cupsCancelJob2;
  decltype(&::cupsGetNamedDest) cupsGetNamedDest;
  decltype(&::cupsGetOption) cupsGetOption;
  decltype(&::cupsFreeDests) cupsFreeDests;
};

// The library, loaded on the first call and kept for the life of the program; null when it cannot
// be loaded, with the loader's reason in `why`.
const CupsLibrary* cups_library(std::string& why);

}  // namespace pc::host
