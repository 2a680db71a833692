#pragma once

// The time one slice of a frame drawn over several calls may take.

#include <QOpenGLExtraFunctions>
#include <chrono>

namespace render {

class SliceClock {
public:
    // Without a budget (0) it never runs out.
    explicit SliceClock(double seconds);

    // True once the slice has used its time. A software rasteriser draws what the calls queued
    // on threads of its own: every quarter of the budget this waits for them, so that their work
    // counts too.
    bool spent(QOpenGLExtraFunctions& gl);

    // The same without waiting for the rasteriser, for work of this thread alone: once `share`
    // of the slice is used.
    bool elapsed(double share = 1.0) const;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_, lastWait_;
    double budget_;
};

}  // namespace render
