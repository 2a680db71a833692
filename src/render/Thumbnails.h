#pragma once

// Small off-screen pictures of a few elements: copies of them, each in one colour, in a scene of
// their own with two lights and a camera. The shown scene is never touched. GUI thread only; the
// pictures asked for with renderLater() are drawn on a thread of their own.

#include "render/OffscreenRenderer.h"
#include "scene/Color.h"
#include "scene/Math.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace render {

inline constexpr QSize kThumbnailSize{460, 310};
inline constexpr int kThumbnailSamples = 4;
// Where the thumbnails' directional light comes from (it shines the other way): the faces turned
// this way are the lit ones.
inline constexpr scene::Vec3 kThumbnailTowardsLight{0.5, 0.7071067811865476, 0.5};

struct ThumbnailItem {
    const scene::Node* node = nullptr;
    scene::Color color;
    // Above 0: also drawn over whatever hides it, with this opacity, so that what stands in
    // front of it looks see-through.
    double drawnThrough = 0;
};

struct ThumbnailCamera {
    scene::Vec3 position;
    scene::Vec3 target;
    double zNear = 0.01;
    double zFar = 100;
};

// A copy of `node` with copied geometry (its descendants' too) whose own geometry has one new
// Phong, double-sided material of `color`; the copies of the descendants keep their materials.
// Every node of the copy is shown and opaque, however the source is shown in its view. The
// source is left untouched.
scene::NodePtr highlightedCopy(const scene::Node& node, const scene::Color& color);

// The thumbnail scene: each item's copy placed where its node is in its world (its ancestors'
// transforms copied too), a directional light of 900 and an ambient light of 380, and a camera
// looking at the target with Z up. The camera node is returned through `cameraNode`.
scene::ScenePtr thumbnailScene(const std::vector<ThumbnailItem>& items, const ThumbnailCamera& camera,
                               scene::NodePtr& cameraNode);

class ThumbnailThread;

// The thumbnail frame as data for a thread that does not own any scene: a snapshot of the
// thumbnail scene (looks copied, so the live scene's materials the copies share may change
// meanwhile) and a point of view of its own, drawn complete at kThumbnailSize. `version` must
// be nonzero and differ from the last request's.
FrameRequest thumbnailRequest(const std::vector<ThumbnailItem>& items, const ThumbnailCamera& camera,
                              std::size_t version);

// Keeps what a series of thumbnails needs (contexts, shaders, targets): a thread of its own for
// renderLater(), and for render() an off-screen renderer on this thread, made on first use.
class Thumbnailer {
public:
    enum class Preparation { now, inBackground };
    // Now: the renderer for render() is made at once, the thread on the first renderLater().
    // In the background: the thread starts at once and draws a first picture, which makes the
    // rasteriser build its shaders; isReady() tells when that is done.
    explicit Thumbnailer(Preparation preparation = Preparation::now);
    ~Thumbnailer();

    Thumbnailer(const Thumbnailer&) = delete;
    Thumbnailer& operator=(const Thumbnailer&) = delete;

    bool isValid() const;
    // A renderLater() now is begun without waiting for the preparation.
    bool isReady() const;
    // A kThumbnailSize image with 4x multisampling, drawn here (this thread waits for it); null
    // when no OpenGL context could be made. For one-off pictures and tests.
    QImage render(const std::vector<ThumbnailItem>& items, const ThumbnailCamera& camera);
    // The same image, drawn on the thumbnailer's thread after those asked for before it, and
    // handed to `done` on this thread through its event loop; never when `receiver` (an object
    // of this thread) is gone by then. The items are copied before it returns.
    void renderLater(const std::vector<ThumbnailItem>& items, const ThumbnailCamera& camera, QObject* receiver,
                     std::function<void(QImage)> done);

private:
    struct Delivery {
        QPointer<QObject> receiver;
        std::function<void(QImage)> done;
    };

    void startThread(std::optional<FrameRequest> warmUp);
    void deliver(quint64 serial, const QImage& image);

    std::unique_ptr<OffscreenRenderer> renderer_;
    std::map<quint64, Delivery> deliveries_;
    std::size_t nextVersion_ = 1;
    // Last: it stops first, before what its deliveries reach.
    std::unique_ptr<ThumbnailThread> thread_;
};

// The one thumbnailer of the process, made on first use (prepared in the background) and kept:
// every report renders with it, so no report pays for a context and shaders of its own. Callers
// that must not stall check isReady() and come back later. Released with the application
// object. GUI thread only.
Thumbnailer& sharedThumbnailer();

// One thumbnail with a renderer made for it (for comparison with the kept renderer).
QImage renderThumbnailOnce(const std::vector<ThumbnailItem>& items, const ThumbnailCamera& camera);

}  // namespace render
