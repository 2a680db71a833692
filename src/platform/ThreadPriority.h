#pragma once

#include <string_view>

namespace platform {

// How far below the GUI thread background threads run, in nice steps: a thread at this distance
// gets about a third of the GUI thread's share of a processor they both want. Further down, the
// drawing and converting threads would get next to nothing beside other programs' busy threads
// (a model linked beside a build took seconds to show its floor).
inline constexpr int kNiceBelowGui = 5;

// Lowers the calling thread's scheduling share below the GUI thread's: its nice value becomes
// the main thread's plus kNiceBelowGui (19 at most). Under Linux's default policy (SCHED_OTHER)
// the nice value is what weighs a thread against the others, and it is per thread; QThread
// priorities change nothing there. Threads and child processes that the thread starts afterwards
// inherit the value. A thread already that low is left as it is, and the main thread is never
// lowered. Returns whether the thread now runs below the main thread.
bool runBelowGui();

// The same for the threads of this process whose names begin with `prefix`: threads a library
// made for itself from whichever thread called it first (a software rasteriser's, made with the
// first OpenGL context, inherit the GUI thread's share). Returns how many run below it.
int runThreadsBelowGui(std::string_view prefix);

// The calling thread's nice value.
int threadNiceValue();

}  // namespace platform
