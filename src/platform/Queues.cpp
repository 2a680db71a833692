#include "platform/Queues.h"

#include "platform/ProcessRunner.h"
#include "platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

std::atomic<int> retrasadas{0};
std::atomic<bool> cerrando{false};

// Kept to the end of the program: the application's end has waited for their jobs already.
struct Pool {
    explicit Pool(int hilos) { pool.setMaxThreadCount(hilos); }
    QThreadPool pool;
};

QThreadPool& poolGeneral()
{
    // Reading, writing and detections use processors; a few more threads than processors keep
    // one long job from holding back a short one.
    static Pool general(std::max(QThread::idealThreadCount(), 4));
    return general.pool;
}

QThreadPool& poolConversiones()
{
    // The converter uses every processor by itself: more runs at once only share them and add
    // memory, while each one's reading and loading still gets a thread beside another run.
    static Pool conversiones(std::clamp(QThread::idealThreadCount() / 2, 2, 4));
    return conversiones.pool;
}

std::mutex mutexRegistro;
bool registrada = false;

// The application's end runs finishBackgroundWork, once for each application object.
void alTerminarLaAplicacion()
{
    std::lock_guard lock(mutexRegistro);
    if (registrada || !QCoreApplication::instance())
        return;
    registrada = true;
    qAddPostRoutine(finishBackgroundWork);
}

void enPool(QThreadPool& pool, std::function<void()> work)
{
    if (!work)
        return;
    alTerminarLaAplicacion();
    pool.start([work = std::move(work)] {
        static thread_local const bool debajo = runBelowGui();
        (void)debajo;
        work();
    });
}

void esperarPools()
{
    // A job of one pool may post to the other.
    do {
        poolConversiones().waitForDone();
        poolGeneral().waitForDone();
    } while (poolConversiones().activeThreadCount() > 0 || poolGeneral().activeThreadCount() > 0);
}

}  // namespace

void MainQueue::post(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !work)
        return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void MainQueue::postAfter(int milliseconds, std::function<void()> work)
{
    if (!work || !QCoreApplication::instance())
        return;
    ++retrasadas;
    // The timer is started from the GUI thread, so any caller thread works.
    post([milliseconds, work = std::move(work)]() mutable {
        QTimer::singleShot(milliseconds < 0 ? 0 : milliseconds, QCoreApplication::instance(),
                           [work = std::move(work)] {
                               --retrasadas;
                               work();
                           });
    });
}

int MainQueue::delayedPending()
{
    return retrasadas.load();
}

void BackgroundQueue::post(std::function<void()> work)
{
    enPool(poolGeneral(), std::move(work));
}

void BackgroundQueue::waitForIdle()
{
    esperarPools();
}

void ConversionQueue::post(std::function<void()> work)
{
    enPool(poolConversiones(), std::move(work));
}

bool quitting()
{
    return cerrando.load();
}

void finishBackgroundWork()
{
    cerrando = true;
    // Dropped first, so no thread freed by a stopped converter takes up a run meanwhile.
    poolConversiones().clear();
    stopChildProcesses();
    // Converter runs give up once their converter is stopped; the other jobs end as they would.
    esperarPools();
    allowChildProcesses();
    cerrando = false;
    std::lock_guard lock(mutexRegistro);
    registrada = false;
}

}  // namespace platform
