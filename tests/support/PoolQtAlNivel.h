#pragma once

#include "platform/ThreadPriority.h"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace testsupport {

// Every thread of Qt's global pool, each once, runs at `gui`'s nice value.
inline void comprobarPoolQtAlNivel(int gui)
{
    const std::vector<platform::QtPoolThread> hilos = platform::qtPoolThreads();
    ASSERT_EQ(int(hilos.size()), QThreadPool::globalInstance()->maxThreadCount());
    std::set<int> ids;
    for (const platform::QtPoolThread& h : hilos) {
        ids.insert(h.id);
        EXPECT_EQ(h.nice, gui) << "pool thread " << h.id;
    }
    EXPECT_EQ(ids.size(), hilos.size()) << "each of the pool's threads once";
}

}  // namespace testsupport
