#pragma once
// A glyph outline ready for painting: the closed contours in one path that
// is stroked and filled, each open contour in a path of its own that is
// only stroked.
#include <QList>
#include <QPainterPath>

class QBrush;
class QPainter;
class QPen;

class QZOVPainterPath
{
public:
    QZOVPainterPath() = default;
    ~QZOVPainterPath() = default;

    void setFillRule(Qt::FillRule rule) { m_closed.setFillRule(rule); }
    // The closed path keeps its fill rule.
    void clear();
    void addContourPath(const QPainterPath &path, bool closed);
    // Closed contours with the pen and brush, open ones with the pen only;
    // the painter is left with a default pen and no brush.
    void draw(QPainter *painter, const QPen &pen, const QBrush &brush) const;

    QPainterPath &closedPath() { return m_closed; }
    const QPainterPath &closedPath() const { return m_closed; }
    QList<QPainterPath> &openPaths() { return m_open; }
    const QList<QPainterPath> &openPaths() const { return m_open; }

private:
    QPainterPath m_closed;
    QList<QPainterPath> m_open;
};
