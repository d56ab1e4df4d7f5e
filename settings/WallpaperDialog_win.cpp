#include "settings/WallpaperDialog_win.h"

#include <objbase.h>
#include <shlobj.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/Cp1252Wide_win.h"
#include "common/EnvironmentExpansion_win.h"
#include "common/OsVersion_win.h"
#include "settings/CriticalSection_win.h"
#include "settings/SettingsTexts.h"
#include "settings/WallpaperDialog.h"
#include "settings/WallpaperDialogWindow_win.h"

namespace vistrel {
namespace {

// Starts the folder-choice dialog on the dialog's current folder.
int CALLBACK FolderChoiceCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  // The wide listing: the ANSI one hands out a best fit ("o" for "ő") that names another
  // file or none. A name without an exact 8-bit form is not offered.
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(WideFromCp1252(folder + "*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    if (std::optional<std::string> name = Cp1252FromWide(found.cFileName)) {
      entries.push_back({std::move(*name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

// The theme file and the folder may lie on a share that answers late or never: each read runs
// on a thread of its own and posts its answer to the dialog's window, which hands it to the
// dialog. The threads hold the box with the answers too, so that a read answering after the
// dialog has gone finds it and drops its answer: neither the dialog nor the program's end ever
// waits for one.
class BesideReads {
 public:
  struct Answer {
    bool listing = false;  // else the theme wallpaper
    int number = 0;
    std::string wallpaper;
    std::vector<FolderEntry> entries;
  };
  using Read = std::function<void(Answer&)>;

  BesideReads() : box_(std::make_shared<Box>()) {}
  ~BesideReads() { Stop(); }
  BesideReads(const BesideReads&) = delete;
  BesideReads& operator=(const BesideReads&) = delete;

  void Start(HWND window, Answer answer, Read read) {
    {
      Locked locked(box_->lock);
      if (box_->stopped) return;
      box_->window = window;
    }
    auto* job = new Job{box_, std::move(answer), std::move(read)};
    HANDLE thread = CreateThread(nullptr, 0, Run, job, 0, nullptr);
    if (thread) {
      CloseHandle(thread);
      return;
    }
    // Without a thread the read runs here; its answer still comes through the window.
    Run(job);
  }

  // The answers that came since the last call, in the order they came.
  std::vector<Answer> Take() {
    Locked locked(box_->lock);
    return std::exchange(box_->answers, {});
  }

  // No answer is wanted any more.
  void Stop() {
    Locked locked(box_->lock);
    box_->stopped = true;
    box_->window = nullptr;
    box_->answers.clear();
  }

 private:
  struct Box {
    CriticalSection lock;
    HWND window = nullptr;
    bool stopped = false;
    std::vector<Answer> answers;
  };
  struct Job {
    std::shared_ptr<Box> box;
    Answer answer;
    Read read;
  };

  static DWORD WINAPI Run(LPVOID parameter) {
    const std::unique_ptr<Job> job(static_cast<Job*>(parameter));
    try {
      job->read(job->answer);
    } catch (...) {
      // A read that went wrong answers as one that found nothing: the dialog must not wait on.
      job->answer.wallpaper.clear();
      job->answer.entries.clear();
    }
    Box& box = *job->box;
    Locked locked(box.lock);
    if (box.stopped || !box.window) return 0;
    box.answers.push_back(std::move(job->answer));
    PostMessageW(box.window, WallpaperDialogWindowWin::kReadAnswered, 0, 0);
    return 0;
  }

  std::shared_ptr<Box> box_;
};

class WallpaperDialogSystemWin final : public WallpaperDialogSystem {
 public:
  WallpaperDialogSystemWin(const WallpaperDialogHost& host, const WallpaperDialogWindowWin& window)
      : host_(host), window_(window) {}

  void StartThemeWallpaperRead(const std::string& themePath) override {
    reads_.Start(window_.Handle(), {}, [themePath, read = host_.readThemeWallpaper](BesideReads::Answer& answer) {
      if (read) answer.wallpaper = read(themePath);
    });
  }

  void StartFolderListing(int listing, const std::string& folder) override {
    BesideReads::Answer listed;
    listed.listing = true;
    listed.number = listing;
    reads_.Start(window_.Handle(), std::move(listed),
                 [folder](BesideReads::Answer& answer) { answer.entries = ListFolder(folder); });
  }

  // Hands the answers that came to the dialog.
  void Deliver(WallpaperDialog& dialog) {
    for (BesideReads::Answer& answer : reads_.Take()) {
      if (answer.listing) {
        dialog.FolderListed(answer.number, std::move(answer.entries));
      } else {
        dialog.ThemeWallpaperRead(answer.wallpaper);
      }
    }
  }

  void StopReads() { reads_.Stop(); }

  std::string ProgramFilesFolder() override {
    const std::string value = EnvironmentValue("ProgramFiles");
    return host_.expandEnvironmentText ? host_.expandEnvironmentText(value) : value;
  }

  int OsVersionCode() override { return CurrentOsVersionCode(); }

  std::string ChooseFolder(const std::string& start) override {
    // The dialog's new style needs OLE, for the length of this one call.
    const HRESULT ole = OleInitialize(nullptr);
    wchar_t displayName[MAX_PATH] = L"";
    const std::wstring title = WideFromCp1252(texts::kFolderChoiceTitle);
    const std::wstring startFolder = WideFromCp1252(start);
    BROWSEINFOW info{};
    info.hwndOwner = window_.Handle();
    info.pidlRoot = nullptr;  // the desktop
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_USENEWUI;
    info.lpfn = FolderChoiceCallback;
    info.lParam = reinterpret_cast<LPARAM>(startFolder.c_str());
    std::string folder;
    bool unusable = false;
    if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info)) {
      // A virtual folder (the computer, the network) has no path: that counts as cancelled.
      wchar_t path[MAX_PATH] = L"";
      if (SHGetPathFromIDListW(chosen, path)) {
        // So does a folder whose name has no exact 8-bit form, said in a word.
        const std::optional<std::string> ansi = Cp1252FromWide(path);
        unusable = !ansi;
        if (ansi) folder = *ansi;
      }
      CoTaskMemFree(chosen);
    }
    if (SUCCEEDED(ole)) OleUninitialize();
    if (unusable) {
      MessageBoxW(window_.Handle(), WideFromCp1252(texts::kFolderNameUnusable).c_str(),
                  WideFromCp1252(texts::kFolderChoiceTitle).c_str(), MB_OK | MB_ICONWARNING);
    }
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
  }

  void Beep() override { MessageBeep(MB_OK); }

  void EnableMainWindow(bool enabled) override {
    if (host_.mainWindow) EnableWindow(host_.mainWindow, enabled ? TRUE : FALSE);
  }

  void FocusThemeList() override {
    if (host_.themeList) SetFocus(host_.themeList);
  }

 private:
  const WallpaperDialogHost& host_;
  const WallpaperDialogWindowWin& window_;
  BesideReads reads_;
};

}  // namespace

int EditWallpapers(const std::string& themePath, int themePosition, WallpaperSlotTable& slots,
                   const WallpaperDialogHost& host) {
  WallpaperDialog* running = nullptr;
  WallpaperDialogWindowWin window(GetModuleHandleW(nullptr), host.mainWindow, [&running](WallpaperDialogEvent event) {
    if (running) running->HandleEvent(event);
  });
  WallpaperDialogSystemWin system(host, window);
  WallpaperDialog dialog(window, system, slots, themePath, themePosition);
  running = &dialog;
  window.OnReadAnswered([&] { system.Deliver(dialog); });
  if (!dialog.Open()) return 0;

  MSG message;
  while (!dialog.Ended()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: leave the quit message for the main loop.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      dialog.HandleEvent(WallpaperDialogEvent::Cancel);
      break;
    }
    if (!window.Handle() || !IsDialogMessageW(window.Handle(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // A read still under way (a share that does not answer) is left to end on its own.
  system.StopReads();
  window.OnReadAnswered(nullptr);
  dialog.Close();
  running = nullptr;
  return dialog.Result();
}

}  // namespace vistrel
