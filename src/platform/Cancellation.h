#pragma once

#include <atomic>

namespace platform {

// Tells long work on other threads to give up: the converter runs of a project once another
// project has replaced it. The work looks at it between its steps; while the application quits,
// every cancellation counts as given.
class Cancellation {
public:
    // Also ends the child processes started under it (ProcessOptions::cancellation) and lets no
    // new one start.
    void cancel();
    bool cancelled() const;

private:
    std::atomic<bool> cancelled_{false};
};

}  // namespace platform
