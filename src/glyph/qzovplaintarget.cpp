/*
 * Tests the painter's state step by step and returns its image only when each test passes. The
 * refusal switch is one flag shared by all callers. The bounds are written on success only, so a
 * caller must look at the result before using them.
 */
#include "qzovplaintarget.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

namespace {

bool s_refused = false;

} // namespace

void setPlainRasterTargetRefused(bool on)
{
    s_refused = on;
}

QImage *plainRasterTarget(QPainter *painter, QRect *bounds)
{
    if (s_refused || !painter || !painter->isActive())
        return nullptr;
    QPaintEngine *engine = painter->paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image
        || painter->hasClipping() || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    // The cast relies on the device type tested above.
    auto *image = static_cast<QImage *>(device);
    const QImage::Format f = image->format();
    // An image sharing its pixels would copy them on the first write, away
    // from the ones being painted.
    if ((f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32) || !image->isDetached()
        || image->devicePixelRatio() != 1.0)
        return nullptr;
    QRect r = image->rect();
    const QRegion clip = engine->systemClip();
    // An empty system clip counts as no clip, leaving the whole image as bounds.
    if (!clip.isEmpty()) {
        if (clip.rectCount() != 1)
            return nullptr;
        r &= clip.boundingRect();
    }
    *bounds = r;
    return image;
}
