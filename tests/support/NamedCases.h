// Parameterised tests named by their case. Every row of a case table carries a short `name` made of
// letters, digits and underscores, unique in its table; the suites pass CaseName to
// INSTANTIATE_TEST_SUITE_P so the test list reads Table/Suite.Test/<name> instead of an index, and
// give their row type a PrintTo that prints the same name, so `--gtest_list_tests` shows
// "GetParam() = <name>" instead of the row's raw bytes. GoogleTest itself stops the run on a name
// that is not valid or not unique, naming the row.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// The name generator for INSTANTIATE_TEST_SUITE_P: the row's own name.
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace testing_support
