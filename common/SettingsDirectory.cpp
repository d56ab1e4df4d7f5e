#include "common/SettingsDirectory.h"

namespace vistrel {

std::string SettingsDirectoryFor(int osVersionCode, std::string_view programDirectory, std::string_view appData) {
  if (osVersionCode < 70) return std::string(programDirectory);
  return std::string(appData) + "\\Vistrel\\";
}

}  // namespace vistrel
