/*
 * Pairs a node path with index ranges, where an empty path means that nothing is selected. A range
 * counts only along with a path, so hasRange() tests both, while first() and last() read the
 * ranges alone.
 */
#pragma once
// What the user selected in a tree: a node path and, for lists, index ranges.
#include "zovselection.h"

#include <QByteArray>

class QZOVffSelection
{
public:
    QZOVffSelection(const char *path = nullptr, int first = -1, int last = -1);
    QZOVffSelection(const QByteArray &path, int first = -1, int last = -1);
    QZOVffSelection(const QZOVffSelection &other) = default;
    QZOVffSelection &operator=(const QZOVffSelection &other);

    void set(const char *path, int first, int last = -1);
    void set(const QByteArray &path, int first, int last = -1);
    void setLast(int last);

    bool hasNodepath() const { return !m_path.isEmpty(); }
    bool hasRange() const { return hasNodepath() && m_indices.rangeCount() > 0; }
    // Never null, as an empty QByteArray still gives a terminated string; the pointer holds until
    // the path changes.
    const char *nodepath() const { return m_path.constData(); }
    const QByteArray &path() const { return m_path; }
    int first() const;
    int last() const;
    const ZOVIndexSelection &indices() const { return m_indices; }
    ZOVIndexSelection &indices() { return m_indices; }

    bool operator==(const QZOVffSelection &o) const;
    bool operator!=(const QZOVffSelection &o) const { return !(*this == o); }
    void dump() const;

private:
    QByteArray m_path;
    ZOVIndexSelection m_indices;
};
