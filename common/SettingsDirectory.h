#pragma once
// Where the settings file lives. Both programs work it out the same way, so that before Vista
// (where they lie in one folder) and from Vista on (one folder per user) they meet in one file.
#include <string>
#include <string_view>

namespace vistrel {

// From OS version code 70 on: the value of APPDATA followed by "\Vistrel\" (an unset APPDATA
// counts as empty); below: the program's own folder. Both end in a backslash.
std::string SettingsDirectoryFor(int osVersionCode, std::string_view programDirectory, std::string_view appData);

}  // namespace vistrel
