#pragma once
// The fault table, to which several end-to-end tests add rows: one line per case with the
// launcher's time and what the settings file held afterwards.
//   [ fault    ] <case> | <launcher ms> | <settings file afterwards>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "e2e/support/Wine.h"

namespace vistrel::e2e {

using KnownContents = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// The name of the known content that the file at `path` holds byte for byte, "other (N bytes)"
// for anything else, "no file" when there is none; ", .tmp left" when a temporary file of an
// interrupted write lies beside it.
inline std::string SettingsFileHeld(const std::string& path, const KnownContents& known) {
  std::string held;
  if (!FileExists(path)) {
    held = "no file";
  } else {
    const std::string content = ReadFile(path);
    held = "other (" + std::to_string(content.size()) + " bytes)";
    for (const auto& [name, bytes] : known) {
      if (content == bytes) {
        held = name;
        break;
      }
    }
  }
  if (FileExists(path + ".tmp")) held += ", .tmp left";
  return held;
}

inline void PrintFaultRow(const std::string& what, long long milliseconds, const std::string& held) {
  std::printf("[ fault    ] %s | %lld | %s\n", what.c_str(), milliseconds, held.c_str());
  std::fflush(stdout);
}

}  // namespace vistrel::e2e
