/*
 * Stores a path with at most one index range through set(), which the constructors and assignment
 * share. An index of -1 stands for none: a first of -1 leaves no range, and a last of -1 makes a
 * range of one index. The readers first() and last() look at range 0 alone and give -1 when there
 * is none.
 */
#include "qzovffselection.h"

#include <QtGlobal>

QZOVffSelection::QZOVffSelection(const char *path, int first, int last)
{
    set(path, first, last);
}

QZOVffSelection::QZOVffSelection(const QByteArray &path, int first, int last)
{
    set(path, first, last);
}

QZOVffSelection &QZOVffSelection::operator=(const QZOVffSelection &other)
{
    if (this != &other) {
        QByteArray path = other.m_path;
        set(path, other.first(), other.last());
    }
    return *this;
}

void QZOVffSelection::set(const char *path, int first, int last)
{
    set(path ? QByteArray(path) : QByteArray(), first, last);
}

void QZOVffSelection::set(const QByteArray &path, int first, int last)
{
    m_path = path;
    m_indices.clear();
    // A first of 4 with a last of -1 becomes the range 4 to 4.
    if (first != -1)
        m_indices.addRange(uint32_t(first), uint32_t(last == -1 ? first : last));
}

void QZOVffSelection::setLast(int last)
{
    // Both bounds are read before clear() empties the ranges they come from. From 3 to 5,
    // setLast(9) gives 3 to 9 and setLast(-1) gives 3 to 3.
    int f = first(), l = this->last();
    m_indices.clear();
    if (f != -1 && l != -1)
        m_indices.addRange(uint32_t(f), uint32_t(last == -1 ? f : last));
}

int QZOVffSelection::first() const
{
    return m_indices.rangeCount() ? int(m_indices.rangeFirst(0)) : -1;
}

int QZOVffSelection::last() const
{
    return m_indices.rangeCount() ? int(m_indices.rangeLast(0)) : -1;
}

bool QZOVffSelection::operator==(const QZOVffSelection &o) const
{
    return m_path == o.m_path && first() == o.first() && last() == o.last();
}

void QZOVffSelection::dump() const
{
    if (!hasNodepath())
        qWarning("QZOVffSelection dump : nothing selected");
    else if (!m_indices.rangeCount())
        qWarning("QZOVffSelection dump : nodepath() = %s", m_path.constData());
    else
        qWarning("QZOVffSelection dump : nodepath() = %s, first() = %u, last = %u", m_path.constData(),
                 unsigned(first()), unsigned(last()));
}
