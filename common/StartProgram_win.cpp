#include "common/StartProgram_win.h"

#include <shellapi.h>

#include "common/ApplyTheme.h"

namespace vistrel {
namespace {

std::unique_ptr<StartedProgram> CreateProgramProcess(const std::string& program,
                                                     const std::string& parameters,
                                                     const std::string& workingFolder) {
  std::string commandLine = StartCommandLine(program, parameters);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                      nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                      &info)) {
    return nullptr;
  }
  CloseHandle(info.hThread);
  auto started = std::make_unique<StartedProgram>();
  started->process = info.hProcess;
  started->programId = info.dwProcessId;
  return started;
}

std::unique_ptr<StartedProgram> OpenThroughShell(const std::string& path,
                                                 const std::string& parameters,
                                                 const std::string& workingFolder) {
  const std::string folder = ShellStartFolder(path, workingFolder);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpFile = path.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return nullptr;
  auto started = std::make_unique<StartedProgram>();
  started->process = info.hProcess;
  started->programId = kNoProgramId;
  return started;
}

}  // namespace

StartedProgram::~StartedProgram() {
  if (process) CloseHandle(process);
}

std::unique_ptr<StartedProgram> StartProgram(const std::string& program,
                                             const std::string& parameters,
                                             const std::string& workingFolder) {
  if (auto started = CreateProgramProcess(program, parameters, workingFolder)) return started;
  return OpenThroughShell(program, parameters, workingFolder);
}

std::unique_ptr<StartedProgram> OpenDocument(const std::string& path, const std::string& fileType) {
  // With its type named, the shell would hand over a name that no file bears.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  const std::string folder = ShellStartFolder(path, "");
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // The type is named, so the shell does not look at the file to decide what it is.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | SEE_MASK_CLASSNAME;
  info.lpClass = fileType.c_str();
  info.lpFile = path.c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return nullptr;
  auto started = std::make_unique<StartedProgram>();
  started->process = info.hProcess;
  started->programId = info.hProcess ? static_cast<std::int64_t>(GetProcessId(info.hProcess)) : kNoProgramId;
  if (started->programId == 0) started->programId = kNoProgramId;
  return started;
}

}  // namespace vistrel
