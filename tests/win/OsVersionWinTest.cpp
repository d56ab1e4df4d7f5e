#include <gtest/gtest.h>

#include "common/OsVersion_win.h"

namespace vistrel {
namespace {

// The test prefix reports Windows 7 workstation (6.1, VER_NT_WORKSTATION): the query must
// find RtlGetVersion and read the product type.
TEST(CurrentOsVersionCode, ReadsTheTestPrefixAsWindows7Workstation) {
  EXPECT_EQ(CurrentOsVersionCode(), 80);
}

}  // namespace
}  // namespace vistrel
