#pragma once

// The thread that draws the interactive view: its own OpenGL context, shared with the view's,
// draws the frames the view asks for into textures, and is the only one that waits on the
// rasteriser. The view hands requests over and shows the last finished frame; nothing it calls
// here waits for a frame.

#include "render/SceneRenderer.h"

#include <QImage>
#include <QSize>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QOffscreenSurface;
class QOpenGLContext;

namespace render {

// A finished frame the view may show: a texture of the shared contexts.
struct FinishedFrame {
    unsigned texture = 0;
    QSize size;
    FrameStats stats;
    double seconds = 0;        // from the request handed over to the frame finished
    std::uint64_t request = 0; // serial of the request it was drawn for
    // Of that request: a frame while moving, with these samples and this scale.
    bool moving = false;
    int samples = 0;
    double renderScale = 1;
    std::size_t sceneVersion = 0;
};

class RenderThread : public QThread {
    Q_OBJECT

public:
    // Makes a context shared with `share` (current or not, on this thread) and starts drawing.
    explicit RenderThread(QOpenGLContext* share);
    // Stops after the frame under way and releases its OpenGL objects on its own thread.
    ~RenderThread() override;
    // The same without waiting: the thread deletes itself once stopped (at the latest when the
    // application ends).
    static void retire(std::unique_ptr<RenderThread> thread);

    bool isValid() const { return valid_; }
    // Known once the thread has made its renderer.
    bool isSoftware() const { return software_.load(); }

    // The frame to draw next: replaces one not yet begun, and starts a frame drawn in slices
    // again when it differs. Returns its serial.
    std::uint64_t submit(FrameRequest request);
    // The last finished frame, when newer than the one shown: it becomes the one shown. `readDone`
    // is a fence the caller set after reading the frame shown before, which the thread waits for
    // before drawing into that texture again.
    std::optional<FinishedFrame> takeFinished(void* readDone);
    // The texture shown; 0 before the first frame.
    FinishedFrame shown() const;
    // The serial of the last request whose frame finished.
    std::uint64_t finishedRequest() const { return finishedRequest_.load(); }
    int cachedMeshCount() const { return meshCount_.load(); }
    // Some preparation is under way off the render thread (packing, merging).
    bool preparing() const { return preparing_.load(); }

    // Holds every render thread before its next frame until released, so that tests can see what
    // the window does while a frame is being drawn.
    static void holdFrames(bool hold);

    // An image of the request's frame, everything in it, delivered to `done` on the thread that
    // asked (through the event loop).
    void snapshot(FrameRequest request, QObject* receiver, std::function<void(QImage)> done);

signals:
    // A new frame finished (emitted on the render thread).
    void frameFinished();

protected:
    void run() override;

private:
    struct Targets;
    struct SnapshotJob {
        FrameRequest request;
        QObject* receiver = nullptr;
        std::function<void(QImage)> done;
    };

    void drawLoop(SceneRenderer& renderer, Targets& targets);
    void requestStop();
    QImage drawSnapshot(SceneRenderer& renderer, const FrameRequest& request);

    QOpenGLContext* context_ = nullptr;
    QOffscreenSurface* surface_ = nullptr;
    bool valid_ = false;
    std::atomic<bool> software_{false};
    std::atomic<int> meshCount_{0};
    std::atomic<bool> preparing_{false};
    std::atomic<std::uint64_t> finishedRequest_{0};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::optional<FrameRequest> pending_;
    std::uint64_t serial_ = 0;
    std::optional<SnapshotJob> snapshotJob_;
    // Three textures: the one shown, the last finished not yet shown, and the one drawn into.
    unsigned textures_[3] = {0, 0, 0};
    QSize sizes_[3];
    void* fences_[3] = {nullptr, nullptr, nullptr};  // reads of the view still to finish, per texture
    int shownIndex_ = 0, readyIndex_ = 1, drawIndex_ = 2;
    bool readyFresh_ = false;
    FinishedFrame frames_[3];
};

}  // namespace render
