#pragma once

namespace vistrel {

// The whole launcher run at sign-in; always returns the exit code 0.
int RunLauncher();

}  // namespace vistrel
