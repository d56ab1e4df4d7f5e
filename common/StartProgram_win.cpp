#include "common/StartProgram_win.h"

#include <shellapi.h>

#include "common/Cp1252Wide_win.h"
#include "common/ApplyTheme.h"

namespace vistrel {
namespace {

std::unique_ptr<StartedProgram> CreateProgramProcess(const std::string& program,
                                                     const std::string& parameters,
                                                     const std::string& workingFolder) {
  std::wstring commandLine = WideFromCp1252(StartCommandLine(program, parameters));
  const std::wstring folder = WideFromCp1252(workingFolder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup,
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
  const std::wstring folder = WideFromCp1252(ShellStartFolder(path, workingFolder));
  const std::wstring file = WideFromCp1252(path);
  const std::wstring wideParameters = WideFromCp1252(parameters);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpFile = file.c_str();
  info.lpParameters = wideParameters.c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return nullptr;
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
  const std::wstring file = WideFromCp1252(path);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  const std::wstring folder = WideFromCp1252(ShellStartFolder(path, ""));
  const std::wstring wideFileType = WideFromCp1252(fileType);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The type is named, so the shell does not look at the file to decide what it is.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | SEE_MASK_CLASSNAME;
  info.lpClass = wideFileType.c_str();
  info.lpFile = file.c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return nullptr;
  auto started = std::make_unique<StartedProgram>();
  started->process = info.hProcess;
  started->programId = info.hProcess ? static_cast<std::int64_t>(GetProcessId(info.hProcess)) : kNoProgramId;
  if (started->programId == 0) started->programId = kNoProgramId;
  return started;
}

}  // namespace vistrel
