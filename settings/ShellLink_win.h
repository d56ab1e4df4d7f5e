#pragma once
// The user's shell folders and the shell link (".lnk") through which Windows starts the
// launcher at sign-in. Texts are Windows-1252, as everywhere in the program; they become UTF-16
// only at the shell link's own calls.
#include <string>

namespace vistrel {

// The path of shell folder `folderId` (a CSIDL value) with one backslash appended, also when
// the path already ends in one (a drive root then gives "C:\\"). Empty when the shell cannot
// resolve the folder: there is then no Startup folder to write a shortcut into. A folder that
// the shell knows but that is missing on disk is named all the same.
std::string GetSpecialFolderPath(int folderId);

// Writes the shell link file `link`, replacing one of that name, also a read-only one. A
// missing folder is made first. True only when the shell saved the link; false when the folder
// cannot be made (a file in its place), the shell link object or its file interface could not
// be obtained, or the save failed (a folder or an old link that cannot be written): an old link
// is then left as it was. COM is initialised for the calling thread only for the length of
// this call.
bool CreateShortcut(const std::string& target, const std::string& link, const std::string& arguments,
                    const std::string& description, const std::string& workingFolder, int showCommand,
                    int hotkey, const std::string& iconFile, int iconIndex);

// Deletes the link file `link`, also a read-only one. True when it is gone, or was not there.
bool RemoveLinkFile(const std::string& link);

}  // namespace vistrel
