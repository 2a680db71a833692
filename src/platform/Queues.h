#pragma once

#include <functional>

namespace platform {

// Work for the GUI thread, posted from any thread. Runs from the GUI thread's
// event loop, never inside the caller.
namespace MainQueue {
void post(std::function<void()> work);
void postAfter(int milliseconds, std::function<void()> work);
// Delayed work posted and not yet run: tests wait for it rather than for a time.
int delayedPending();
}  // namespace MainQueue

// The background pools below are the application's own, and their threads run below the GUI
// thread (runBelowGui). Qt's global pool is left to Qt's short jobs: the GUI thread waits on it
// when it converts or scales a large image, so long work there would stall the window.

// Work for the shared pool of background threads: reading, writing and computing.
namespace BackgroundQueue {
void post(std::function<void()> work);
// Blocks until every job posted here and to ConversionQueue has finished (tests and benchmarks).
void waitForIdle();
}  // namespace BackgroundQueue

// Converter runs: a few threads of their own, so that a project's models converting hold back
// no other background work. Runs beyond the pool's size wait their turn.
namespace ConversionQueue {
void post(std::function<void()> work);
}  // namespace ConversionQueue

// True while the application quits: long work checks it between its steps and gives up.
bool quitting();

// What the application runs as it ends (registered with it when the first job is posted; tests
// call it to show a quit): child processes are stopped, converter runs not yet started are
// dropped, and the pools are waited for, so that no thread outlives the application. Afterwards
// the queues work again.
void finishBackgroundWork();

}  // namespace platform
