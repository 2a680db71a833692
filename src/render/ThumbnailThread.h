#pragma once

// The thread that draws thumbnails: its own OpenGL context on an off-screen surface draws the
// frames handed to it, one after the other in the order they came, each complete into a
// framebuffer read back into an image. Only this thread waits on the rasteriser; the images go
// back to the thread that made it (the GUI thread) through its event loop.

#include "render/OffscreenContext.h"
#include "render/SceneRenderer.h"

#include <QImage>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace render {

class ThumbnailThread : public QThread {
    Q_OBJECT

public:
    // Makes the context and its surface on this (GUI) thread and starts; `warmUp`, drawn first,
    // makes the rasteriser build its shaders before the first real job.
    explicit ThumbnailThread(std::optional<FrameRequest> warmUp = std::nullopt);
    // Stops after the job under way; jobs not begun are dropped.
    ~ThumbnailThread() override;

    // False when no OpenGL 3.3 context could be made: every job then delivers a null image.
    bool isValid() const { return valid_; }
    // The warm-up is drawn (a job handed over now is begun at once).
    bool isReady() const { return ready_.load(); }

    // Queues the frame (a snapshot with a point of view of its own, never a live scene) and
    // returns its serial; thumbnailDrawn() carries it back with the image on this object's thread.
    quint64 draw(FrameRequest request);

    // Holds every thumbnail thread before its next job until released, so that tests can see
    // what the GUI thread does while a thumbnail is being drawn.
    static void holdJobs(bool hold);

signals:
    // A job is drawn; the image is null when it could not be.
    void thumbnailDrawn(quint64 serial, QImage image);

protected:
    void run() override;

private:
    struct Job {
        quint64 serial = 0;
        FrameRequest request;
    };

    void jobLoop(SceneRenderer* renderer);

    std::unique_ptr<OffscreenContext> gl_;
    bool valid_ = false;
    std::atomic<bool> ready_{false};
    std::optional<FrameRequest> warmUp_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::deque<Job> jobs_;
    quint64 serial_ = 0;
};

}  // namespace render
