// The check of a directory's bytes against the editor's loading.
#include "teledit/directory_fit.h"

#include <algorithm>

#include "teledit/directory_file.h"
#include "teledit/directory_store.h"

namespace teledit {

Fit editor_fit(std::span<const uint8_t> bytes) {
  uint16_t size = 0;  // never past the limit and a record, as loading stops there
  uint8_t largest = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    uint8_t length = bytes[at];
    switch (next_record(length, size, largest, kLargestLimit)) {
      case NextRecord::bad_length: return Fit::bad_length;
      case NextRecord::past_limit: return Fit::past_limit;
      case NextRecord::read: break;
    }
    if (bytes.size() - at < length) return Fit::cut_short;
    at += length;
    size = static_cast<uint16_t>(size + length);
    largest = std::max(largest, length);
  }
  return Fit::whole;
}

std::vector<uint8_t> directory_bytes(const DirectoryList& list) {
  std::vector<uint8_t> bytes;
  for (const DirNode* n = list.head(); n; n = n->next) {
    bytes.push_back(n->length);
    bytes.insert(bytes.end(), n->body, n->body + n->body_size());
  }
  return bytes;
}

}  // namespace teledit
