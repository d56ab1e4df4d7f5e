#pragma once
// The wallpaper dialog as the settings program opens it: EditWallpapers shows the dialog for
// one theme, runs it in a message loop of its own until it is closed and returns whether the
// user confirmed it.
#include <windows.h>

#include <functional>
#include <string>

#include "settings/WallpaperSlots.h"

namespace vistrel {

// What the dialog needs from the settings program around it.
struct WallpaperDialogHost {
  // The owner, disabled while the dialog is open.
  HWND mainWindow = nullptr;
  // Gets the keyboard focus when the dialog has ended.
  HWND themeList = nullptr;
  // The wallpaper that a theme file names, references expanded (empty: none). Called on a
  // thread of its own.
  std::function<std::string(const std::string& themePath)> readThemeWallpaper;
  std::function<std::string(const std::string& text)> expandEnvironmentText;
};

// Shows the dialog for the theme at `themePosition` of the theme list, whose path is
// `themePath` as the list holds it. 1 when it was closed with "OK": entry `themePosition` of
// `slots` then holds the new wallpaper list text. 0 otherwise, with `slots` unchanged; also
// when the theme has no entry in the table or the window cannot be created, in which case no
// dialog appears and the main window stays enabled.
int EditWallpapers(const std::string& themePath, int themePosition, WallpaperSlotTable& slots,
                   const WallpaperDialogHost& host);

}  // namespace vistrel
