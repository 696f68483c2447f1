#pragma once
// The guides of a glyph's guideline set drawn over it: the grid, the font
// lines, the slanted vertical lines with the em square frames, and the free
// guidelines. Glyph values in font units; x of font lines and free
// guidelines counts from the glyph origin.
#include <QPointF>
#include <QRectF>

class QPainter;
class QZOVPaintMapping;
struct ZovGuidelines;

struct GuideGlyphValues {
    double upem, baselineY, descenderY, ascenderY, xMin, xMax, originX, advanceX, yMin, yMax, topY, bottomY;
};

// Corners in device coordinates: (left, bottom) and (right, top).
struct GuideCorners {
    QPointF lowLeft, highRight;
};

GuideCorners guideFrame(const ZovGuidelines *set, const QZOVPaintMapping *mapping, double margin,
                        const GuideGlyphValues &g);
GuideCorners emSquareFrame(const ZovGuidelines *set, const QZOVPaintMapping *mapping, bool useSettings, bool inset,
                           double upem, double descenderY, double originX);
double emSizeOnDevice(const ZovGuidelines *set, const QZOVPaintMapping *mapping, bool useSettings, double upem);
double slantedX(double angle, double baselineY, double X, double Y);
// End points of the line through p at angle (radians) within the frame;
// returns how many were found (0 to 2).
int clipLineToFrame(double x0, double x1, double y0, double y1, QPointF p, double angle, QPointF ends[2]);

void drawGuideGrid(const ZovGuidelines *set, QPainter *painter, const QZOVPaintMapping *mapping,
                   const GuideGlyphValues &g);
void drawHorizontalGuides(const ZovGuidelines *set, QPainter *painter, const QZOVPaintMapping *mapping,
                          const GuideGlyphValues &g);
void drawVerticalGuides(const ZovGuidelines *set, QPainter *painter, const QZOVPaintMapping *mapping,
                        const GuideGlyphValues &g);
void drawGuideLines(const ZovGuidelines *set, QPainter *painter, const QZOVPaintMapping *mapping,
                    const GuideGlyphValues &g);
