#pragma once

namespace vistrel {

// The OS version code of the running system, asked afresh at every call: RtlGetVersion
// when ntdll has it (it does not lie about releases after 8), else GetVersionExA, else 200.
int CurrentOsVersionCode();

// The message itself: "Windows XP oder höher wird benötigt!" (caption "Info"), modal, no owner.
void ShowUnsupportedWindowsMessage();

// Shows "Windows XP oder höher wird benötigt!" and returns true below XP; the caller then ends
// at once without touching any file.
bool RefuseUnsupportedWindows();

}  // namespace vistrel
