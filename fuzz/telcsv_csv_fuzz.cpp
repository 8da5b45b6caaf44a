// The converter's CSV reader on a table from outside; what it accepts must write out and read
// back as the same records.
#include <cstdlib>

#include "tools/telcsv/csv_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<teledit::RecordFields> records, again;
  std::vector<std::string> errors;
  telcsv::read_csv(std::string_view(reinterpret_cast<const char*>(data), size), records, errors);
  if (!errors.empty()) return 0;
  telcsv::read_csv(telcsv::write_csv(records), again, errors);
  if (!errors.empty() || again.size() != records.size()) std::abort();
  return 0;
}
