#pragma once

namespace platform {

// How far below the GUI thread background threads run, in nice steps: a thread at this distance
// gets about a tenth of the GUI thread's share of a processor they both want.
inline constexpr int kNiceBelowGui = 10;

// Lowers the calling thread's scheduling share below the GUI thread's: its nice value becomes
// the main thread's plus kNiceBelowGui (19 at most). Under Linux's default policy (SCHED_OTHER)
// the nice value is what weighs a thread against the others, and it is per thread; QThread
// priorities change nothing there. Threads and child processes that the thread starts afterwards
// inherit the value. A thread already that low is left as it is, and the main thread is never
// lowered. Returns whether the thread now runs below the main thread.
bool runBelowGui();

// The calling thread's nice value.
int threadNiceValue();

}  // namespace platform
