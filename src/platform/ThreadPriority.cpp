#include "platform/ThreadPriority.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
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

// Puts `thread` of this process below the main one.
bool lower(pid_t thread)
{
    const pid_t main = ::getpid();
    if (thread == main)
        return false;
    const int gui = niceOf(main);
    const int target = std::min(gui + kNiceBelowGui, 19);
    if (niceOf(thread) >= target)
        return niceOf(thread) > gui;
    // Raising a nice value needs no privilege.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), target);
    return niceOf(thread) > gui;
}

}  // namespace

int threadNiceValue()
{
    return niceOf(::gettid());
}

bool runBelowGui()
{
    return lower(::gettid());
}

int runThreadsBelowGui(std::string_view prefix)
{
    int below = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        pid_t thread = 0;
        const std::string id = task.path().filename().string();
        if (std::from_chars(id.data(), id.data() + id.size(), thread).ec == std::errc() && lower(thread))
            ++below;
    }
    return below;
}

}  // namespace platform
