#pragma once

namespace vistrel {

// Sleeps on the calling thread. The first call of the process sets the system timer
// resolution to 1 ms, so that the fixed pauses last what they say rather than a multiple of the
// default 15.6 ms tick.
void Delay(int milliseconds);

}  // namespace vistrel
