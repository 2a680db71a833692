#include "platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <mutex>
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

void keepQtPoolLevelWithGui()
{
    if (::gettid() != ::getpid())
        return;
    QThreadPool& pool = *QThreadPool::globalInstance();
    // Joins the threads it had, if any: they may have been made anywhere.
    pool.waitForDone();
    pool.setExpiryTimeout(-1);
    // Each job holds its thread until every job has one, so that no thread is free for the next
    // start: each start makes a thread, here.
    const int threads = pool.maxThreadCount();
    auto all = std::make_shared<std::latch>(threads);
    for (int i = 0; i < threads; ++i)
        pool.start([all] { all->arrive_and_wait(); });
}

std::vector<QtPoolThread> qtPoolThreads()
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    // Shared with the jobs: the last one may still be leaving it as this returns.
    struct Count {
        explicit Count(int jobs) : all(jobs), done(jobs) {}
        std::latch all, done;
        std::mutex mutex;
        std::vector<QtPoolThread> found;
    };
    auto count = std::make_shared<Count>(threads);
    for (int i = 0; i < threads; ++i)
        pool.start([count] {
            {
                std::lock_guard lock(count->mutex);
                count->found.push_back({::gettid(), threadNiceValue()});
            }
            count->all.arrive_and_wait();
            count->done.count_down();
        });
    count->done.wait();
    std::lock_guard lock(count->mutex);
    return count->found;
}

}  // namespace platform

namespace {

// As the application object is made, on the main thread.
void levelQtPool()
{
    platform::keepQtPoolLevelWithGui();
}

}  // namespace

// This file is linked into every program that lowers a thread (runBelowGui is here).
Q_COREAPP_STARTUP_FUNCTION(levelQtPool)
