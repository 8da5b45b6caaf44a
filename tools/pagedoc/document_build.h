// Lays a read source out as the viewer's files: the contents with dot leaders, the lookup table
// and the text volumes split at a chosen size, refusing everything the viewer could not show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pagedoc/page_source.h"

namespace pagedoc {

enum class Layout { narrow, wide };  // the viewer build the document is written for

struct BuildOptions {
  Layout layout = Layout::narrow;
  uint32_t volume_size = 0xFFFFFF;  // bytes a volume file may take, its end mark included
};

inline constexpr uint32_t kLargestVolume = 0xFFFFFF;  // positions in a volume are 24-bit
inline constexpr uint32_t kSmallestVolume = 1024;

struct DocumentFiles {
  std::string contents;              // NAME.CON
  std::string lookup;                // NAME.LUT
  std::vector<std::string> volumes;  // NAME.QTA, NAME.QTB ...
};

struct BuildResult {
  DocumentFiles files;
  std::vector<Problem> problems;  // by line; the files are only good when there are none
};

BuildResult build_document(const Source& source, const BuildOptions& options);

}  // namespace pagedoc
