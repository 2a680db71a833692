/*
 * Measures one slice of a frame drawn over several calls against a budget in seconds, counted from
 * construction. spent() calls glFinish once a quarter of the budget has passed since the last
 * wait, so queued GPU work counts; elapsed() reads the clock alone.
 */
#include "render/FrameSlicing.h"

namespace render {

namespace {

double secondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

SliceClock::SliceClock(double seconds) : start_(Clock::now()), lastWait_(start_), budget_(seconds) {}

bool SliceClock::spent(QOpenGLExtraFunctions& gl)
{
    if (budget_ <= 0)
        return false;
    Clock::time_point now = Clock::now();
    if (secondsBetween(lastWait_, now) >= budget_ / 4) {
        gl.glFinish();
        now = lastWait_ = Clock::now();
    }
    return secondsBetween(start_, now) >= budget_;
}

bool SliceClock::elapsed(double share) const
{
    return budget_ > 0 && secondsBetween(start_, Clock::now()) >= budget_ * share;
}

}  // namespace render
