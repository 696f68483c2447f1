#pragma once
// The stems that the stem recognition finds in an outline, drawn over the
// glyph being edited with their widths and the measured distances.
#include <QPointF>

#include <cstdint>
#include <vector>

class QPainter;
class QZOVCharSettings;
class QZOVOutline;
class QZOVPaintMapping;
struct ZrDetail;

// What one recognition run leaves: per stem a kind, a width and two edges
// of two point indices each; two lists of point pairs (vertical and
// horizontal distances).
struct StemResult {
    struct Stem {
        int kind;
        float width;
        int points[4];
    };
    std::vector<Stem> stems;
    std::vector<std::pair<int, int>> yPairs, xPairs;
};

// Runs the recognition on a copy of the outline and draws its result.
void drawStemInfo(const QZOVOutline *outline, QPainter *painter, const QZOVPaintMapping *mapping,
                  const QZOVCharSettings *settings);
// Draws a result over a record's points; indices outside the n points are
// skipped. detail may be null (curve stems of ZR and QQ records are then
// left out); bezier says the points are a cubic record.
void drawStems(const StemResult &result, int n, const int16_t *types, const float *x, const float *y,
               const ZrDetail *detail, bool bezier, QPainter *painter, const QZOVPaintMapping *mapping,
               const QZOVCharSettings *settings);
// Where a straight stem's width is written: the middle of the overlap of its
// two edges (device points); false when the first edge has no length.
bool stemLabelPosition(const QPointF p[4], QPointF *position);
void drawStemLabel(QPointF position, const QZOVPaintMapping *mapping, float value);
QPointF drawBezierSegment(QPainter *painter, const int16_t *types, const float *x, const float *y, int n, int a,
                          int b, const QZOVPaintMapping *mapping);
QPointF drawDetailSegment(QPainter *painter, const ZrDetail *table, int n, int a, int b,
                          const QZOVPaintMapping *mapping);
