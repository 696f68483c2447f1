#pragma once

#include <QLineF>
#include <QRectF>

class QPainter;

// A rectangle's outline and axis-aligned lines in a thin, solid, opaque and
// unantialiased pen, filled as one-pixel rectangles on the pixels the raster
// painter's own line stroker would set: the stroker walks such a line pixel
// by pixel, a fill takes each edge in one span. Anything else (dashes,
// antialiasing, slanted lines, a brush, a rotated painter, another paint
// device) is drawn by the painter as before.
class QZOVThinLines
{
public:
    static void drawRect(QPainter *painter, const QRectF &rect);
    static void drawLines(QPainter *painter, const QLineF *lines, int count);

    // Sends every call to the painter's own stroking (tests compare both).
    static void setStrokedAlways(bool on);
    static bool strokedAlways();
    // How many outlines and sets of lines were filled so far.
    static long filledCount();
};
