#pragma once

// The thread that draws the interactive view: its own OpenGL context on an off-screen surface
// draws the frames the view asks for into a framebuffer and reads each finished one back into an
// image. It is the only thread that waits on the rasteriser; the view hands requests over and
// shows the last finished image, and nothing it calls here waits for a frame.

#include "render/OffscreenContext.h"
#include "render/SceneRenderer.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace render {

// A finished frame the view may show.
struct FinishedFrame {
    QImage image;              // ARGB32 premultiplied, of the request's pixel size
    FrameStats stats;
    double seconds = 0;        // the render thread's time on it, finished on the GPU
    std::uint64_t request = 0; // serial of the request it was drawn for
    // Of that request: a frame while moving, with these samples and this scale, of this snapshot.
    bool moving = false;
    int samples = 0;
    double renderScale = 1;
    std::size_t sceneVersion = 0;
    // What it shows of the scene: the snapshot it was drawn from, less the items it left out as
    // not ready yet (their nodes, sorted keys).
    std::shared_ptr<const SceneSnapshot> snapshot;
    std::shared_ptr<const std::vector<const scene::Node*>> leftOut;
};

class RenderThread : public QThread {
    Q_OBJECT

public:
    // Makes the context and its surface on this (GUI) thread and starts drawing.
    RenderThread();
    // Stops after the frame under way and releases its OpenGL objects on its own thread.
    ~RenderThread() override;
    // The same without waiting: the thread is deleted once stopped (and waited for at the latest
    // when the application ends).
    static void retire(std::unique_ptr<RenderThread> thread);

    bool isValid() const { return valid_; }
    // Known once the thread has made its renderer.
    bool isSoftware() const { return software_.load(); }
    // How far the preparation of what the frames left out as not ready got, 0..1 (1 when none).
    double preparationProgress() const { return progress_.load(); }

    // The frame to draw next: replaces one not yet begun, and starts a frame drawn in slices
    // again when it differs. Returns its serial.
    std::uint64_t submit(FrameRequest request);
    // The last finished frame, once, when there is one not taken yet.
    std::optional<FinishedFrame> takeFinished();

    // An image of the request's frame, everything in it, delivered to `done` on `receiver`'s
    // thread through its event loop (not at all once `receiver` is gone).
    void snapshot(FrameRequest request, QObject* receiver, std::function<void(QImage)> done);

    // Holds every render thread before its next frame until released, so that tests can see what
    // the window does while a frame is being drawn.
    static void holdFrames(bool hold);

signals:
    // A new frame finished (emitted on the render thread).
    void frameFinished();

protected:
    void run() override;

private:
    struct SnapshotJob {
        FrameRequest request;
        QPointer<QObject> receiver;  // made on the receiver's thread, read there only
        std::function<void(QImage)> done;
    };

    void drawLoop(SceneRenderer& renderer, ImageTarget& target);
    void requestStop();

    std::unique_ptr<OffscreenContext> gl_;
    bool valid_ = false;
    std::atomic<bool> software_{false};
    std::atomic<double> progress_{1.0};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::optional<FrameRequest> pending_;
    std::uint64_t serial_ = 0;
    std::optional<SnapshotJob> snapshotJob_;
    std::optional<FinishedFrame> finished_;
};

}  // namespace render
