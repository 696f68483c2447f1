/*
 * Keeps rows of glyph items in a scene as chains of parent and child: each item of a row is a
 * child of the one before it, and components are children of their item. Positions are therefore
 * relative, and moving one item carries the rest of its row along. Asking for a position through
 * ensureItem or setCount creates whatever is missing before it, while item only looks it up. Bulk
 * changes belong between beginUpdate and endUpdate, which stop the views from repainting and put
 * off the scene rectangle until the end.
 */
#include "qzovffitemtext.h"

#include "qzovffcharacteritem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPolygonF>

#include <cmath>

// --- positions ----------------------------------------------------------------------

QZOVffItemText::Selection QZOVffItemText::Selection::next() const
{
    // Steps within one level only and knows no upper end: after the last item of a row it still
    // gives a valid position, for which item returns null.
    if (isComponent())
        return Selection(row, column, component + 1);
    if (isItem())
        return Selection(row, column + 1);
    if (isRow())
        return Selection(row + 1);
    return Selection();
}

// Unlike next, this has an end: before index 0 comes the unset selection, and it does not step
// back into the row or item before.
QZOVffItemText::Selection QZOVffItemText::Selection::previous() const
{
    if (isComponent())
        return component > 0 ? Selection(row, column, component - 1) : Selection();
    if (isItem())
        return column > 0 ? Selection(row, column - 1) : Selection();
    if (isRow())
        return row > 0 ? Selection(row - 1) : Selection();
    return Selection();
}

QZOVffItemText::Selection QZOVffItemText::Selection::child(int n) const
{
    if (isRow())
        return Selection(row, n);
    if (isItem())
        return Selection(row, column, n);
    // A component has no children, and an unset selection does not yield rows, which is why
    // setCount builds a row position itself.
    return Selection();
}

// Takes a snapshot of the positions. An item with two components at row 0, column 0 gives (0,0,0),
// (0,0,1), then (0,0). Items made later are not visited, and for one removed meanwhile item
// returns null. A null text gives an iterator already at its end.
QZOVffItemText::Iterator::Iterator(const QZOVffItemText *text)
{
    if (!text)
        return;
    for (int r = 0; r < text->m_rows.size(); ++r) {
        const QList<QZOVffCharacterItem *> &row = text->m_rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const qsizetype comps = text->m_components.value(row.at(c)).size();
            for (int k = 0; k < comps; ++k)
                m_positions << Selection(r, c, k);
            m_positions << Selection(r, c);
        }
    }
}

// --- the text -----------------------------------------------------------------------

QZOVffItemText::QZOVffItemText(QGraphicsScene *scene) : m_scene(scene) {}

QZOVffItemText::~QZOVffItemText()
{
    removeFrom(Selection(), 0);
}

QZOVffCharacterItem *QZOVffItemText::item(const Selection &p) const
{
    if (!p.isItem() && !p.isComponent())
        return nullptr;
    if (p.row >= m_rows.size() || p.column >= m_rows.at(p.row).size())
        return nullptr;
    QZOVffCharacterItem *owner = m_rows.at(p.row).at(p.column);
    if (p.isItem())
        return owner;
    // value returns an empty list for an item without components and, unlike operator[], adds no
    // entry to the hash.
    const QList<QZOVffCharacterItem *> comps = m_components.value(owner);
    return p.component < comps.size() ? comps.at(p.component) : nullptr;
}

QZOVffCharacterItem *QZOVffItemText::ensureItem(const Selection &p)
{
    return ensure(p) ? item(p) : nullptr;
}

// Counts what lies one level below the position: rows for the unset selection, items for a row,
// components for an item, and 0 for a component or a position that does not exist.
int QZOVffItemText::count(const Selection &p) const
{
    if (!p.isValid())
        return int(m_rows.size());
    if (p.isRow())
        return p.row < m_rows.size() ? int(m_rows.at(p.row).size()) : 0;
    if (p.isItem()) {
        QZOVffCharacterItem *owner = item(p);
        return owner ? int(m_components.value(owner).size()) : 0;
    }
    return 0;
}

// Direction 2 steps left by the width of the previous cell, 3 steps down by its height, and other
// values step right. Scene y grows downward, and fabs keeps the step downward for a negative
// height too.
QPointF QZOVffItemText::advanceOffset(const QZOVffCharacterItem *previous) const
{
    const double a = previous->cellWidthOnDevice();
    const double v = previous->cellHeightOnDevice();
    switch (m_direction) {
    case 2: return QPointF(-a, 0);
    case 3: return QPointF(0, std::fabs(v));
    default: return QPointF(a, 0);
    }
}

// Creates the position with all that must precede it. On an empty text, (0,2) makes row 0 and the
// items 0, 1 and 2, each the child of the one before.
bool QZOVffItemText::ensure(const Selection &p)
{
    if (!p.isValid())
        return false;
    // Missing predecessors are made in order, each after the one before it.
    while (m_rows.size() <= p.row)
        m_rows.append(QList<QZOVffCharacterItem *>());
    if (p.isRow())
        return true;
    QList<QZOVffCharacterItem *> &row = m_rows[p.row];
    while (row.size() <= p.column) {
        QZOVffCharacterItem *before = row.isEmpty() ? nullptr : row.last();
        // Only the first item of a row is given the scene; the later ones enter it through their
        // parent.
        auto *created = new QZOVffCharacterItem(before, before ? nullptr : m_scene);
        if (before)
            created->setPos(advanceOffset(before));
        row.append(created);
    }
    if (p.isItem())
        return true;
    QZOVffCharacterItem *owner = row.at(p.column);
    QList<QZOVffCharacterItem *> &comps = m_components[owner];
    while (comps.size() <= p.component) {
        auto *created = new QZOVffCharacterItem(owner, nullptr);
        // A component starts at the origin of its owner and does not take part in the advance
        // along the row.
        created->setPos(0, 0);
        comps.append(created);
    }
    return true;
}

// Deletes the children of the given position from index n on, always from the end. The unset
// selection stands for the whole text, so n = 0 there empties it.
void QZOVffItemText::removeFrom(const Selection &parent, int n)
{
    if (!parent.isValid()) {
        for (int r = int(m_rows.size()) - 1; r >= n; --r) {
            removeFrom(Selection(r), 0);
            m_rows.removeLast();
        }
        return;
    }
    if (parent.isRow()) {
        if (parent.row >= m_rows.size())
            return;
        QList<QZOVffCharacterItem *> &row = m_rows[parent.row];
        for (int c = int(row.size()) - 1; c >= n; --c) {
            // Components go first, through their own list. Deleting the item would also delete
            // them as its children and leave dangling pointers, and a dead key, in m_components.
            removeFrom(Selection(parent.row, c), 0);
            // Later items were children of this one and are gone already.
            delete row.takeLast();
        }
        return;
    }
    QZOVffCharacterItem *owner = item(parent);
    if (!owner || !m_components.contains(owner))
        return;
    QList<QZOVffCharacterItem *> &comps = m_components[owner];
    while (comps.size() > n)
        delete comps.takeLast();
    if (comps.isEmpty())
        m_components.remove(owner);
}

// Makes the count exactly n: surplus children are removed, then asking for the last one creates
// any that lack. With 5 items and n = 3, items 4 and 3 go; with 1 item, items 1 and 2 are made. A
// missing parent is created even for n = 0.
bool QZOVffItemText::setCount(const Selection &parent, int n)
{
    if (parent.isComponent() || n < 0)
        return false;
    if (parent.isValid() && !ensure(parent))
        return false;
    removeFrom(parent, n);
    if (n > 0) {
        const Selection last = parent.isValid() ? parent.child(n - 1) : Selection(n - 1);
        return ensure(last);
    }
    return true;
}

// Moving the first item moves the whole row, since the others hang from it. A row without items
// ignores the call, and the position is not remembered.
void QZOVffItemText::setRowPosition(int row, double x, double y)
{
    if (QZOVffCharacterItem *first = item(Selection(row, 0)))
        first->setPos(x, y);
}

// --- updates ------------------------------------------------------------------------

void QZOVffItemText::setViewsUpdating(bool on)
{
    if (!m_scene)
        return;
    for (QGraphicsView *view : m_scene->views()) {
        if (QWidget *port = view->viewport()) {
            port->setUpdatesEnabled(on);
            if (on)
                port->update();
        }
    }
}

// Calls do not nest: a second one changes nothing, and the first endUpdate ends the suspension for
// all callers.
bool QZOVffItemText::beginUpdate()
{
    if (!m_suspended) {
        setViewsUpdating(false);
        m_suspended = true;
    }
    return true;
}

bool QZOVffItemText::endUpdate()
{
    if (!m_suspended)
        return false;
    // The flag must be cleared before layout, which does nothing while it is set. The views come
    // back last, so they repaint with the final scene rectangle.
    m_suspended = false;
    layout();
    setViewsUpdating(true);
    return true;
}

// During a suspension of the whole text the item is neither created nor told. A begin and its end
// must therefore lie on the same side of beginUpdate, or the item's finishUpdate is not called.
bool QZOVffItemText::beginItemUpdate(const Selection &p)
{
    if (m_suspended)
        return true;
    QZOVffCharacterItem *it = ensureItem(p);
    return it && it->beginUpdate();
}

bool QZOVffItemText::endItemUpdate(const Selection &p)
{
    if (m_suspended)
        return false;
    QZOVffCharacterItem *it = ensureItem(p);
    if (it)
        it->finishUpdate();
    layout();
    return it != nullptr;
}

// Sets up one glyph, creating its position if needed. The scene rectangle is not updated here;
// that is left to endUpdate, endItemUpdate or a direct call of layout.
void QZOVffItemText::setCharacter(const Selection &p, QZOVffNode *fileNode, int fontIndex, unsigned gid,
                                  double xScale, double yScale, double xPlacement, double yPlacement,
                                  double xAdvance, double yAdvance, int showFlags, const QColor &color, double z)
{
    QZOVffCharacterItem *it = ensureItem(p);
    if (!it)
        return;
    if (it->fontNode() != fileNode || it->fontIndex() != fontIndex)
        it->setFontInfo(fileNode, fontIndex);
    it->setCharInfo(gid);
    it->setCellGeometry(xPlacement, yPlacement, xAdvance, yAdvance);
    // The mapping knows the directions 1, 2 and 3 here; any other value, such as the initial 0, is
    // passed as 1.
    it->updateMapping(0, 0, xScale, yScale, m_direction == 2 || m_direction == 3 ? m_direction : 1);
    it->setShowFlags(showFlags);
    it->setGlyphColorAndAlpha(color);
    it->setZValue(z);
    // The new cell size changes where the next item belongs. Moving that one is enough, because
    // the items after it are its descendants. Components do not shift the row.
    if (p.isItem())
        if (QZOVffCharacterItem *following = item(p.next()))
            following->setPos(advanceOffset(it));
}

// --- geometry and hit tests -----------------------------------------------------------

void QZOVffItemText::layout()
{
    if (m_suspended || !m_scene)
        return;
    QRectF area;
    for (Iterator i(this); !i.atEnd(); i.next()) {
        QZOVffCharacterItem *it = item(i.position());
        if (!it || !it->isVisible())
            continue;
        const QRectF r = it->mapToScene(QPolygonF(it->QZOVffCharacter::boundingRect())).boundingRect();
        area = area.isNull() ? r : area.united(r);
    }
    // Without a visible glyph the rectangle is null, and Qt then goes back to deriving the scene
    // rectangle from the items.
    m_scene->setSceneRect(area);
}

// Tests the display rectangle in item coordinates, while advanceItemsAt tests the advance cell.
// Overlapping glyphs all appear in the result, components before their item.
QList<QZOVffItemText::Selection> QZOVffItemText::itemsAt(const QPointF &scenePoint) const
{
    QList<Selection> out;
    for (Iterator i(this); !i.atEnd(); i.next()) {
        QZOVffCharacterItem *it = item(i.position());
        if (it && it->isVisible() && it->displayRect().contains(it->mapFromScene(scenePoint)))
            out << i.position();
    }
    return out;
}

QList<QZOVffItemText::Selection> QZOVffItemText::advanceItemsAt(const QPointF &scenePoint) const
{
    QList<Selection> out;
    for (Iterator i(this); !i.atEnd(); i.next()) {
        QZOVffCharacterItem *it = item(i.position());
        if (it && it->isVisible() && it->advanceRect().contains(it->mapFromScene(scenePoint)))
            out << i.position();
    }
    return out;
}

int QZOVffItemText::anchorAt(const Selection &p, const QPointF &scenePoint, double t) const
{
    QZOVffCharacterItem *it = item(p);
    if (!it)
        return -3;
    // The tolerance spans a square in scene units. With t = 3 and an anchor at (10,10), a point at
    // (13,8) hits and one at (14,10) does not.
    auto hit = [&](const QZOVffCharacter::AnchorPoint &a) {
        const QPointF s = it->mapToScene(it->paintMapping().toDevice(QPointF(a.x, a.y)));
        return std::fabs(s.x() - scenePoint.x()) <= t && std::fabs(s.y() - scenePoint.y()) <= t;
    };
    const std::vector<QZOVffCharacter::AnchorPoint> &list = it->anchorPoints();
    // The first anchor in list order within the tolerance wins, even if a later one is closer.
    for (size_t n = 0; n < list.size(); ++n)
        if (hit(list[n]))
            return int(n);
    if (list.empty()) {
        if (hit(it->firstAnchorPoint(1)))
            return -1;
        if (hit(it->secondAnchorPoint(1)))
            return -2;
    }
    return -3;
}

QZOVffItemText::Selection QZOVffItemText::anchorItemAt(const QPointF &scenePoint, double t) const
{
    // Results from -2 upward are hits, the derived anchors included; only -3 means none.
    for (Iterator i(this); !i.atEnd(); i.next())
        if (anchorAt(i.position(), scenePoint, t) >= -2)
            return i.position();
    return Selection();
}
