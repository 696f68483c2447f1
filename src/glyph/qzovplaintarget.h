#pragma once

#include <QRect>

class QImage;
class QPainter;

// The 32-bit image (premultiplied ARGB or RGB) that a plain raster painter
// paints into, and the device rectangle the painter may change there (the
// image, less a system clip of one rectangle), where pixels can be set
// straight as the painter would set them. Null where the painter clips
// otherwise, is translucent, composes otherwise than source over, or paints
// another device; the caller then paints through the painter.
QImage *plainRasterTarget(QPainter *painter, QRect *bounds);

// Sends every caller to the painter (tests compare both ways).
void setPlainRasterTargetRefused(bool on);
