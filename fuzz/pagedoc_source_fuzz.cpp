// The document builder's reader on a source from outside, and the document built from it.
#include "tools/pagedoc/document_build.h"
#include "tools/pagedoc/page_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<pagedoc::Problem> problems;
  pagedoc::Source source = pagedoc::read_source(std::string_view(reinterpret_cast<const char*>(data), size), problems);
  if (problems.empty()) (void)pagedoc::build_document(source, {});
  return 0;
}
