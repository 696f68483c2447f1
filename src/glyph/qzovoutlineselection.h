/*
 * Adds an editing level and one current index to the point ranges held by the base class. The
 * member set operations hand the base's result to withMine(), while the two static forms build
 * theirs at point level from the ranges alone. Copying has two forms that differ: construction
 * leaves the current index behind, assignment takes it over.
 */
#pragma once
// The selection an outline carries: point indices with the editor's
// selection level and a current index.
#include "zovselection.h"

class QZOVOutlineSelection : public ZOVIndexSelection
{
public:
    enum Mode { Points = 1, Contours = 2, Groups = 3, Glyph = 4 };

    // A lone integer is the mode, not a point index: QZOVOutlineSelection(3) is at group level.
    // Being explicit, it keeps an int from turning into a selection unnoticed.
    explicit QZOVOutlineSelection(int mode = Points) : m_mode(mode) {}
    QZOVOutlineSelection(uint32_t first, uint32_t last, int mode)
        : ZOVIndexSelection(first, last), m_mode(mode)
    {
    }
    // A copy starts without a current index.
    QZOVOutlineSelection(const QZOVOutlineSelection &other)
        : ZOVIndexSelection(other), m_mode(other.m_mode)
    {
    }
    QZOVOutlineSelection &operator=(const QZOVOutlineSelection &other)
    {
        ZOVIndexSelection::operator=(other);
        m_mode = other.m_mode;
        // Unlike the copy constructor, assignment carries the current index over.
        m_current = other.m_current;
        return *this;
    }
    ~QZOVOutlineSelection() override = default;

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    uint32_t current() const { return m_current; }
    void setCurrent(uint32_t current) { m_current = current; }
    void setModeAndCurrent(int mode, uint32_t current)
    {
        m_mode = mode;
        m_current = current;
    }
    // upperBound() stands for no current index. The test says nothing about whether the index is
    // among the selected points, as setCurrent() stores what it is given.
    bool hasCurrent() const { return m_current != upperBound(); }
    void resetCurrent() { m_current = upperBound(); }
    // The mode survives a reset.
    void reset()
    {
        clear();
        resetCurrent();
    }

    // The same points at contour level and at point level are different selections.
    bool operator==(const QZOVOutlineSelection &o) const
    {
        return isEqual(o) && m_mode == o.m_mode && m_current == o.m_current;
    }
    bool operator!=(const QZOVOutlineSelection &o) const { return !(*this == o); }

    // This selection is the first operand and lends the result its mode and
    // current index.
    QZOVOutlineSelection united(const ZOVIndexSelection &b) const
    {
        return withMine(ZOVIndexSelection::united(*this, b));
    }
    QZOVOutlineSelection intersected(const ZOVIndexSelection &b) const
    {
        return withMine(ZOVIndexSelection::intersected(*this, b));
    }
    QZOVOutlineSelection inverted() const { return withMine(ZOVIndexSelection::inverted()); }

    // Where no mode is at hand: point level, no current index.
    static QZOVOutlineSelection united(const QZOVOutlineSelection &a, const QZOVOutlineSelection &b)
    {
        return QZOVOutlineSelection(Points, ZOVIndexSelection::united(a, b));
    }
    static QZOVOutlineSelection intersected(const QZOVOutlineSelection &a,
                                            const QZOVOutlineSelection &b)
    {
        return QZOVOutlineSelection(Points, ZOVIndexSelection::intersected(a, b));
    }

private:
    QZOVOutlineSelection(int mode, const ZOVIndexSelection &ranges)
        : ZOVIndexSelection(ranges), m_mode(mode)
    {
    }
    QZOVOutlineSelection withMine(const ZOVIndexSelection &ranges) const
    {
        QZOVOutlineSelection r(m_mode, ranges);
        r.m_current = m_current;
        return r;
    }

    // Stored as a plain integer; the setters do not check it against Mode.
    int32_t m_mode;
    uint32_t m_current = UINT32_MAX;
};
