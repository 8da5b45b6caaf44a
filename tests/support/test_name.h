// Names for the cases of a parameterised test, the fourth argument of INSTANTIATE_TEST_SUITE_P,
// made from a case's own words so that a case is called the same in every build and `ctest -R`
// can pick it. GoogleTest takes only letters, digits and underscores in a name, and stops the
// whole program at a name given twice within a suite.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace test_support {

// `text` as a name: ASCII letters and digits kept, each run of anything else one underscore,
// none at either end. "limit met exactly, more records left" -> "limit_met_exactly_more_records_left".
inline std::string test_name(std::string_view text) {
  std::string name;
  bool gap = false;
  for (char c : text) {
    bool kept = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!kept) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    name += c;
    gap = false;
  }
  return name;
}

// The name generator for a table whose rows say in `field` what each case is:
//   INSTANTIATE_TEST_SUITE_P(Files, Loading, ::testing::Values(...), test_support::named_by(&LoadCase::name));
template <class Case, class Field>
auto named_by(Field Case::*field) {
  return [field](const ::testing::TestParamInfo<Case>& info) { return test_name(info.param.*field); };
}

}  // namespace test_support
