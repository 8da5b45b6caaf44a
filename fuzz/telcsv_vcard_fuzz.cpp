// The converter's vCard reader on cards from outside; the entries it accepts must write out as
// cards that read back as many entries.
#include <cstdlib>

#include "tools/telcsv/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<telcsv::CardEntry> entries, again;
  std::vector<std::string> errors;
  telcsv::read_vcards(std::string_view(reinterpret_cast<const char*>(data), size), entries, errors);
  if (!errors.empty()) return 0;
  std::vector<teledit::RecordFields> records;
  for (const telcsv::CardEntry& e : entries) records.push_back(e.fields);
  for (int version : {3, 4}) {
    again.clear();
    telcsv::read_vcards(telcsv::write_vcards(records, version), again, errors);
    if (!errors.empty() || again.size() != records.size()) std::abort();
  }
  return 0;
}
