// The application's background pools: converter runs that block hold back no other pool, pool
// threads run below the GUI thread, and the quit stops what runs and waits for the rest.

#include "platform/ProcessRunner.h"
#include "platform/Queues.h"
#include "platform/ThreadPriority.h"

#include "support/Esperar.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Jobs that hold their thread until released.
class Cerrojo {
public:
    void esperar()
    {
        ++esperando_;
        std::unique_lock lock(mutex_);
        abierto_.wait(lock, [this] { return abierto; });
    }
    void abrir()
    {
        {
            std::lock_guard lock(mutex_);
            abierto = true;
        }
        abierto_.notify_all();
    }
    int esperando() const { return esperando_; }

private:
    std::mutex mutex_;
    std::condition_variable abierto_;
    bool abierto = false;
    std::atomic<int> esperando_{0};
};

// More runs than the converter pool takes at once.
constexpr int kMuchasConversiones = 16;

TEST(BackgroundPools, BlockedConverterRunsHoldBackNeitherQtsPoolNorTheBackgroundQueue)
{
    Cerrojo cerrojo;
    for (int i = 0; i < kMuchasConversiones; ++i)
        platform::ConversionQueue::post([&cerrojo] { cerrojo.esperar(); });
    ESPERAR_QUE(cerrojo.esperando() >= 2);

    std::atomic<bool> enQt{false}, enFondo{false}, imagen{false};
    QThreadPool::globalInstance()->start([&] { enQt = true; });
    platform::BackgroundQueue::post([&] { enFondo = true; });
    // Qt converts a large image in parts on its global pool and waits for them, as the GUI
    // thread does when it converts one.
    std::thread convertir([&] {
        QImage grande(2048, 2048, QImage::Format_ARGB32);
        grande.fill(Qt::red);
        imagen = grande.convertToFormat(QImage::Format_RGB888).pixelColor(7, 7) == QColor(Qt::red);
    });
    const bool atendidos = testsupport::esperarQue([&] { return enQt && enFondo && imagen; });
    cerrojo.abrir();
    convertir.join();
    platform::BackgroundQueue::waitForIdle();
    EXPECT_TRUE(atendidos);
    EXPECT_EQ(cerrojo.esperando(), kMuchasConversiones);
}

// The nice value in /proc, read apart from getpriority.
int niceEnProc()
{
    QFile stat(QStringLiteral("/proc/thread-self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -100;
    const QByteArray texto = stat.readAll();
    // After the command's closing parenthesis: state is field 3, nice field 19.
    const QList<QByteArray> campos = texto.mid(texto.lastIndexOf(')') + 2).split(' ');
    return campos.size() > 16 ? campos[16].toInt() : -100;
}

TEST(RunBelowGui, LowersTheCallingThreadOnceAndItsChildrenWithIt)
{
    // A process started at the lowest priority (nice 19) has no room below: its threads stay level.
    const int gui = platform::threadNiceValue();
    const int esperado = std::min(gui + platform::kNiceBelowGui, 19);

    EXPECT_FALSE(platform::runBelowGui()) << "the main thread is never lowered";
    EXPECT_EQ(platform::threadNiceValue(), gui);

    std::thread([&] {
        EXPECT_EQ(niceEnProc(), gui);
        EXPECT_EQ(platform::runBelowGui(), esperado > gui);
        EXPECT_EQ(platform::threadNiceValue(), esperado);
        EXPECT_EQ(niceEnProc(), esperado);
        EXPECT_EQ(platform::runBelowGui(), esperado > gui);
        EXPECT_EQ(platform::threadNiceValue(), esperado) << "a second call lowers it no further";
        // A child process started from here runs as low.
        const auto r = platform::runProcess(QStringLiteral("nice"), {}, {.captureStandardOutput = true});
        ASSERT_TRUE(r.succeeded()) << r.startError.toStdString();
        EXPECT_EQ(QByteArray::fromStdString(r.standardOutput).trimmed().toInt(), esperado);
    }).join();
    EXPECT_EQ(platform::threadNiceValue(), gui) << "only the calling thread";
}

TEST(RunBelowGui, EveryPoolThreadRunsBelowTheGuiThread)
{
    const int gui = platform::threadNiceValue();
    const int esperado = std::min(gui + platform::kNiceBelowGui, 19);
    std::mutex mutex;
    std::vector<int> vistos;
    auto anotar = [&] {
        std::lock_guard lock(mutex);
        vistos.push_back(platform::threadNiceValue());
    };
    for (int i = 0; i < 8; ++i) {
        platform::ConversionQueue::post(anotar);
        platform::BackgroundQueue::post(anotar);
    }
    platform::BackgroundQueue::waitForIdle();
    ASSERT_EQ(vistos.size(), 16u);
    for (int nice : vistos)
        EXPECT_EQ(nice, esperado);
}

TEST(FinishBackgroundWork, StopsRunningChildrenDropsQueuedRunsAndLeavesTheQueuesWorking)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    std::mutex mutex;
    std::vector<platform::ProcessResult> resultados;
    for (int i = 0; i < kMuchasConversiones; ++i) {
        const QString marca = carpeta.filePath(QString::number(i));
        platform::ConversionQueue::post([&, marca] {
            // Never ends by itself.
            auto r = platform::runProcess(QStringLiteral("/bin/sh"),
                                          {QStringLiteral("-c"), QStringLiteral("touch '%1'; exec sleep 300").arg(marca)});
            std::lock_guard lock(mutex);
            resultados.push_back(std::move(r));
        });
    }
    ESPERAR_QUE(!QDir(carpeta.path()).isEmpty());

    platform::finishBackgroundWork();
    ASSERT_LT(resultados.size(), std::size_t(kMuchasConversiones)) << "runs not yet started are dropped";
    int detenidos = 0;
    for (const platform::ProcessResult& r : resultados) {
        // Stopped (killed when SIGTERM had not ended it a moment later, as on a busy machine), or
        // refused a start once the quit began.
        EXPECT_TRUE(r.stopped);
        if (r.started) {
            EXPECT_FALSE(r.exitedNormally);
            EXPECT_TRUE(r.exitStatus == SIGTERM || r.exitStatus == SIGKILL) << r.exitStatus;
            ++detenidos;
        } else {
            EXPECT_EQ(r.startError, QStringLiteral("la aplicación se está cerrando."));
        }
    }
    EXPECT_GE(detenidos, 1);
    EXPECT_FALSE(platform::quitting());

    std::atomic<bool> corrio{false};
    platform::ConversionQueue::post([&] {
        corrio = platform::runProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")})
                     .succeeded();
    });
    platform::BackgroundQueue::waitForIdle();
    EXPECT_TRUE(corrio);
}

}  // namespace
