#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vistrel {

// A program started without waiting for it. Releasing the record closes its handle; the program
// itself keeps running.
struct StartedProgram {
  HANDLE process = nullptr;  // may be null after a start through the shell
  std::int64_t programId = -1;  // -1: started through the shell, no process id known

  StartedProgram() = default;
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  ~StartedProgram();
};

// Starts `program` with `parameters` in `workingFolder` (empty: none), shown normally. A
// document, which CreateProcessA cannot start, is opened through its file type's default
// action. Nothing when neither works.
std::unique_ptr<StartedProgram> StartProgram(const std::string& program,
                                             const std::string& parameters,
                                             const std::string& workingFolder);

// Opens the document `path` through the shell's default action for the file type `fileType`
// (an extension such as ".theme"), whatever the file holds: a program saved under a theme's
// name goes to the theme action like any theme file and is never run. The program id is the
// process the shell started for it, when it names one, else -1. Nothing when no such file
// exists or the shell fails.
std::unique_ptr<StartedProgram> OpenDocument(const std::string& path, const std::string& fileType);

}  // namespace vistrel
