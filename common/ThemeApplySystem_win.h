#pragma once
#include <memory>
#include <vector>

#include "common/ApplyTheme.h"
#include "common/StartProgram_win.h"

namespace vistrel {

// ApplyTheme's calls into Windows.
class Win32ThemeApplySystem : public ThemeApplySystem {
 public:
  int OsVersionCode() override;
  std::string EnvironmentValue(const std::string& name) override;
  void NoteExistingWindows() override;
  std::optional<std::int64_t> StartProgram(const ProgramCall& call) override;
  void ReleaseProgram() override;
  std::optional<WindowId> FindPersonalizationWindow(int osVersionCode,
                                                    std::int64_t programId) override;
  void HideWindow(WindowId window) override;
  void SendToWindow(WindowId window, WindowMessage message) override;
  void SetDesktopWallpaper(const std::string& path) override;
  void Delay(int milliseconds) override;

 private:
  std::unique_ptr<StartedProgram> started_;
  std::vector<HWND> existingWindows_;
};

}  // namespace vistrel
