#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

// With PRIO_PROCESS, Linux takes a thread id and touches that thread alone; the process id is
// the main thread's.
int niceOf(pid_t thread)
{
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return errno == 0 ? value : 0;
}

}  // namespace

int threadNiceValue()
{
    return niceOf(::gettid());
}

bool runBelowGui()
{
    const pid_t self = ::gettid();
    const pid_t main = ::getpid();
    if (self == main)
        return false;
    const int gui = niceOf(main);
    const int target = std::min(gui + kNiceBelowGui, 19);
    if (niceOf(self) >= target)
        return niceOf(self) > gui;
    // Raising a nice value needs no privilege.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(self), target);
    return niceOf(self) > gui;
}

}  // namespace platform
