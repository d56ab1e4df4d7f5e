#pragma once
// The user's shell folders and the shell link (".lnk") through which Windows starts the
// launcher at sign-in. Texts are Windows-1252, as everywhere in the program; they become UTF-16
// only at the shell link's own calls.
#include <string>

namespace vistrel {

// The path of shell folder `folderId` (a CSIDL value) with one backslash appended, also when
// the path already ends in one (a drive root then gives "C:\\"). Empty when the shell cannot
// resolve the folder: there is then no Startup folder to write a shortcut into.
std::string GetSpecialFolderPath(int folderId);

// Writes the shell link file `link`, replacing one of that name. True once the link was handed
// to the shell for saving (whether the shell managed to save it is not known); false when the
// shell link object or its file interface could not be obtained. COM is initialised for the
// calling thread only for the length of this call.
bool CreateShortcut(const std::string& target, const std::string& link, const std::string& arguments,
                    const std::string& description, const std::string& workingFolder, int showCommand,
                    int hotkey, const std::string& iconFile, int iconIndex);

}  // namespace vistrel
