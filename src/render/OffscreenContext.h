#pragma once

// An OpenGL 3.3 core context with an off-screen surface to make it current on: what every
// drawer without a window of its own (off-screen pictures, the view's and the thumbnails' render
// threads) draws with.

#include <QImage>
#include <QSize>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QThread;

namespace render {

// The context and its surface. Both are made on the GUI thread (the surface is a window-system
// object, and goes there too); the context may be handed to one drawing thread, which ends it
// when it is done with it.
//
// Qt keeps a list of context groups in globals that it changes, unguarded, as a context is first
// used and as it ends; contexts that begin and end on several threads at once leave a freed group
// in that list, which the globals' destructors meet as the process exits. Every context of the
// process therefore begins and ends through this class, one at a time.
class OffscreenContext {
public:
    // Makes both (GUI thread). Not valid, with a warning naming `purpose`, when no OpenGL 3.3
    // context or no surface can be made.
    explicit OffscreenContext(const char* purpose);
    // Ends the context if nothing did (it must then be on this thread) and lets go of the surface.
    ~OffscreenContext();

    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool isValid() const { return valid_; }
    QOpenGLContext* context() const { return context_; }

    // Hands the context to the thread that draws with it, before that thread uses it.
    void moveTo(QThread* thread);
    bool makeCurrent();
    void doneCurrent();
    // Ends the context on the thread that has it; the surface stays until this object goes.
    void end();

private:
    QOpenGLContext* context_ = nullptr;
    QOffscreenSurface* surface_ = nullptr;
    bool valid_ = false;
};

// A framebuffer that frames are drawn into and read back from as images, kept from one frame to
// the next while their size stays. Used with its context current.
class ImageTarget {
public:
    ImageTarget();
    ~ImageTarget();
    // The framebuffer to draw a frame of `size` into; 0 when none can be made.
    unsigned forSize(QSize size);
    // What was drawn, top row first, ARGB32 premultiplied.
    QImage image() const;

private:
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
};

}  // namespace render
