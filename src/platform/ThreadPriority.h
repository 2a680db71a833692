#pragma once

#include <string_view>
#include <vector>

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

// Qt's raster engine splits large fills, image draws and image conversions over Qt's global
// thread pool, and the thread that asked waits for the parts: the GUI thread as it paints, and
// threads below it as they paint or convert images (a drawn texture such as the floor's grid, a
// texture converted for upload). Qt makes a pool thread on the thread whose job finds none idle,
// and the new thread inherits that thread's nice value, which an unprivileged thread cannot take
// back: a pool thread made by a thread below the GUI thread runs below it as long as it lives
// (until it has been idle 30 s), and the GUI thread waits for it beside the rasteriser's threads.
// So the pool's threads are all made on the GUI thread and kept for the rest of the application:
// whatever thread uses the pool afterwards, it finds them there, level with the GUI thread.
//
// Runs by itself on the main thread as each application object is made, before any thread of the
// application's is lowered (the threads the pool had until then, if any, are let go of first);
// nothing needs to call it, and on another thread it does nothing. The pool is kept as it was made
// then: a larger maximum set afterwards, or a waitForDone() on it (which lets its threads go),
// would leave its next threads to be made wherever a job finds none idle.
void keepQtPoolLevelWithGui();

// A thread of Qt's global pool.
struct QtPoolThread {
    int id = 0;    // the kernel's thread id
    int nice = 0;  // its nice value
};

// Every thread of Qt's global pool, as many as its maximum: found by giving each a job that holds
// it until all have one. Blocks until the pool's threads are all free (tests and benchmarks).
std::vector<QtPoolThread> qtPoolThreads();

}  // namespace platform
