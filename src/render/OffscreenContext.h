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

namespace render {

// Makes both, on the GUI thread (the surface is a window-system object). False, with a warning
// naming `purpose`, when no OpenGL 3.3 context or no surface can be made.
bool makeOffscreenContext(QOpenGLContext& context, QOffscreenSurface& surface, const char* purpose);

// Hands a context a drawing thread is done with back to the application's thread, which deletes
// it. Called on the drawing thread.
void returnToApplicationThread(QOpenGLContext& context);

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
