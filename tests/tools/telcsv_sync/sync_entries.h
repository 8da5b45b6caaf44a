// Entries for the sync's tests, made by the same rules an import uses.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/telcsv/entry_text.h"

namespace telcsv::test {

inline teledit::RecordFields entry(const std::string& last, const std::string& initials, const std::string& number,
                                   const std::string& extension = "", const std::string& comments = "") {
  teledit::RecordFields f;
  std::string reason;
  EXPECT_TRUE(entry_record({last, initials, number, extension, comments}, f, reason)) << reason;
  return f;
}

inline std::string record(const teledit::RecordFields& f) {
  std::vector<uint8_t> body = teledit::body_bytes(f);
  return {body.begin(), body.end()};
}

}  // namespace telcsv::test
