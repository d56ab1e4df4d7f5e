#pragma once

namespace vistrel {

// Sleeps on the calling thread. The first call of the process sets the system timer
// resolution to 1 ms, so that the fixed pauses last what they say rather than a multiple of the
// default 15.6 ms tick.
void Delay(int milliseconds);

// The same wait for a thread that owns windows: meanwhile they keep painting and answering the
// system (no "not responding"), and keyboard and mouse input that reaches them is dropped, so
// that nothing typed or clicked during the wait takes effect afterwards. A quit request is
// kept for the thread's own loop.
void DelayServingWindows(int milliseconds);

}  // namespace vistrel
