#include "launcher/Launcher_win.h"

#include "common/OsVersion_win.h"

namespace vistrel {

int RunLauncher() {
  if (RefuseUnsupportedWindows()) return 0;
  return 0;
}

}  // namespace vistrel
