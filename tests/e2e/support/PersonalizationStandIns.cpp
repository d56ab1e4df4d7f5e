// Every end-to-end test runs in a prefix that has the personalization stand-ins in place, as a
// real Windows has its control panel: a due launcher run below Windows 8 starts desk.cpl, and
// one above opens the theme file through its type. Without them such a run would wait for a
// window that no program opens.
#include <gtest/gtest.h>

#include "doubles/personalization/Install.h"

namespace vistrel::e2e {
namespace {

class PersonalizationStandIns : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(doubles::InstallControlPanelDouble()) << "desk.cpl could not be installed";
    ASSERT_TRUE(doubles::RegisterThemeOpenerDouble()) << "the .theme file type could not be registered";
    ASSERT_TRUE(doubles::InstallHostDoubles()) << "the host stand-ins could not be copied";
  }
};

::testing::Environment* const kStandIns =
    ::testing::AddGlobalTestEnvironment(new PersonalizationStandIns);

}  // namespace
}  // namespace vistrel::e2e
