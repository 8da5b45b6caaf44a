// The PDF that deskprint writes under a temporary name: an interrupt, terminate or hang-up
// signal that ends deskprint before the PDF is complete takes that file away first, and then
// ends deskprint as the signal would have.
#pragma once

#include <csignal>
#include <string>

namespace deskprint {

class UnfinishedFile {
 public:
  UnfinishedFile();   // catches the signals
  ~UnfinishedFile();  // gives them back as they were
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;

  // Creates a file of a free name from `name_template` (ending in XXXXXX, filled in) with
  // mkostemp, which a signal removes from then on; its descriptor, or -1 with errno.
  int create(std::string& name_template);
  // The file is renamed or removed: a signal no longer touches its name.
  void release();

 private:
  struct sigaction previous_[3];
};

}  // namespace deskprint
