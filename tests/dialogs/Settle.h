#pragma once

// Proofs that the program has handled what it was handed, for the checks that nothing came
// of it: a test waits for these instead of for a while.
namespace settle {

// Whether what is queued now has run, within a bound: a key, a click or a message that set
// something off by a posted event has had its effect once this returns true.
bool QueuedWork();
// The same once the window system's events up to now have come in and been handled (a round
// trip to the display server), for input from outside the process: xdotool's clicks.
bool InputAndQueuedWork();

} // namespace settle
