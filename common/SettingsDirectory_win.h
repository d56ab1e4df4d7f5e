#pragma once
#include <string>

namespace vistrel {

// The folder of the running program's executable, with a trailing backslash.
std::string ProgramDirectory();

// The settings directory of this run (SettingsDirectoryFor with the running system's OS
// version code; APPDATA unset or empty: the user's application-data folder as the shell
// names it). From Vista on the folder is created with all missing parents; whether that
// worked shows only later, when the settings file cannot be written.
std::string PrepareSettingsDirectory();

// Makes the folders of `path` up to its last backslash, with all missing parents (what
// imagehlp's MakeSureDirectoryPathExists does, which reads its text in the system's code
// page). True when the folder is there afterwards.
bool MakeSureFolderPathExists(const std::string& path);

}  // namespace vistrel
