#include "common/OsVersion.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct Case {
  std::uint32_t major, minor;
  bool workstation;
  PlatformFamily platform;
  int code;
};

TEST(OsVersionCode, MapsEveryReleaseAndProductType) {
  const Case cases[] = {
      {3, 51, true, PlatformFamily::Nt, 5},     {3, 10, false, PlatformFamily::Nt, 5},
      {4, 0, true, PlatformFamily::Nt, 20},     {4, 0, false, PlatformFamily::Nt, 20},
      {5, 0, true, PlatformFamily::Nt, 50},     {5, 0, false, PlatformFamily::Nt, 50},
      {5, 1, true, PlatformFamily::Nt, 60},     {5, 2, true, PlatformFamily::Nt, 60},
      {5, 2, false, PlatformFamily::Nt, 65},    {6, 0, true, PlatformFamily::Nt, 70},
      {6, 0, false, PlatformFamily::Nt, 75},    {6, 1, true, PlatformFamily::Nt, 80},
      {6, 1, false, PlatformFamily::Nt, 85},    {6, 2, true, PlatformFamily::Nt, 90},
      {6, 2, false, PlatformFamily::Nt, 95},    {6, 3, true, PlatformFamily::Nt, 100},
      {6, 3, false, PlatformFamily::Nt, 105},   {10, 0, true, PlatformFamily::Nt, 110},
      {10, 0, false, PlatformFamily::Nt, 110},
      // Releases without a code of their own.
      {5, 3, true, PlatformFamily::Nt, 200},    {6, 4, true, PlatformFamily::Nt, 200},
      {10, 1, true, PlatformFamily::Nt, 200},   {11, 0, true, PlatformFamily::Nt, 200},
      {2, 0, true, PlatformFamily::Nt, 200},
      // The 9x family is told apart by its minor version only.
      {4, 0, true, PlatformFamily::Win9x, 10},  {4, 10, true, PlatformFamily::Win9x, 30},
      {4, 90, true, PlatformFamily::Win9x, 40}, {4, 1, true, PlatformFamily::Win9x, 200},
      {5, 0, true, PlatformFamily::Win9x, 200}, {6, 1, true, PlatformFamily::Other, 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OsVersionCode({c.major, c.minor, c.workstation, c.platform}), c.code)
        << c.major << "." << c.minor << (c.workstation ? " workstation" : " server");
  }
}

}  // namespace
}  // namespace vistrel
