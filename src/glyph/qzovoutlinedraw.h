#pragma once
// Drawing helpers shared by the outline classes and the glyph painter:
// point markers, marker symbols of the ZR export, glyph lines and the work
// points a glyph function leaves in the glyph's point buffer.
#include <QPointF>
#include <vector>

class QPainter;
class QZOVCharSettings;
class QZOVPaintMapping;
struct QZOVMarkerPoints;

// Kinds 12 (contour start), 13, 14, 15 (point kinds) and 101 (cross and
// circle); (x, y) in glyph units.
void drawPointMarker(QPainter *painter, const QZOVPaintMapping *mapping, double x, double y, int kind);
void drawGlyphLine(QPainter *painter, const QZOVPaintMapping *mapping, double x1, double y1, double x2, double y2);
// t1, t2 and status as rwb_point_tangents gives them for the start point.
void drawStartPointMarker(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *settings,
                          double x, double y, float t1x, float t1y, float t2x, float t2y, int status);

struct PointSymbolContext {
    QPainter *painter;
    const QZOVPaintMapping *mapping;
    const QZOVCharSettings *settings;
    float size; // painter units
};
// The callback of zr_points_export; object is a PointSymbolContext.
int drawPointSymbol(void *context, int contour, int point, short kind, float x, float y, float dx, float dy,
                    float ox, float oy, float side);

void drawMarkerPoints(const QZOVMarkerPoints *buffer, QPainter *painter, const QZOVPaintMapping *mapping);

// Painter coordinates; colour 0 to 3: black, gray, red, magenta.
struct MarkerCross {
    double x, y;
    int colour;
};
void drawMarkerCrosses(const std::vector<MarkerCross> &list, QPainter *painter, const QZOVPaintMapping *mapping);
