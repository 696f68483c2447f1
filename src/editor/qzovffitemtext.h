#pragma once
// Rows of glyph items on a graphics scene, each glyph placed at the advance
// of the glyph before it in the writing direction, with component items per
// glyph, hit tests, and repainting suspended while many items change.
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>

class QGraphicsScene;
class QZOVffCharacterItem;
class QZOVffNode;

class QZOVffItemText
{
public:
    // A row, an item of a row or a component of an item; -1 is unset.
    struct Selection {
        int row = -1, column = -1, component = -1;
        Selection() = default;
        explicit Selection(int r) : row(r) {}
        Selection(int r, int c) : row(r), column(c) {}
        Selection(int r, int c, int k) : row(r), column(c), component(k) {}

        bool isValid() const { return row >= 0; }
        bool isRow() const { return row >= 0 && column < 0; }
        bool isItem() const { return row >= 0 && column >= 0 && component < 0; }
        bool isComponent() const { return row >= 0 && column >= 0 && component >= 0; }
        Selection next() const;
        Selection previous() const;
        Selection rowOf() const { return isValid() ? Selection(row) : Selection(); }
        Selection itemOf() const { return isComponent() ? Selection(row, column) : *this; }
        Selection child(int n) const;
        bool operator==(const Selection &o) const
        {
            return row == o.row && column == o.column && component == o.component;
        }
        bool operator!=(const Selection &o) const { return !(*this == o); }
    };

    // Every item and component, row by row; the components of an item come
    // before the item itself.
    class Iterator
    {
    public:
        explicit Iterator(const QZOVffItemText *text);
        bool atEnd() const { return m_index >= m_positions.size(); }
        Selection position() const { return atEnd() ? Selection() : m_positions.at(m_index); }
        void next() { ++m_index; }

    private:
        QList<Selection> m_positions;
        qsizetype m_index = 0;
    };

    // The scene, when given, must outlive the text: the text deletes its items.
    explicit QZOVffItemText(QGraphicsScene *scene);
    ~QZOVffItemText();
    QZOVffItemText(const QZOVffItemText &) = delete;
    QZOVffItemText &operator=(const QZOVffItemText &) = delete;

    QGraphicsScene *scene() const { return m_scene; }
    int direction() const { return m_direction; }
    bool isSuspended() const { return m_suspended; }

    // Null for a position that does not exist; nothing is created.
    QZOVffCharacterItem *item(const Selection &position) const;
    QZOVffCharacterItem *ensureItem(const Selection &position);
    QZOVffCharacterItem *ensureItem(int row, int column) { return ensureItem(Selection(row, column)); }
    int count(const Selection &position) const;
    bool setCount(const Selection &parent, int n);
    void setRowCount(int n) { setCount(Selection(), n); }
    void setItemCount(int row, int n) { setCount(Selection(row), n); }
    void setRowPosition(int row, double x, double y);
    void setDirection(int direction) { m_direction = direction; }

    bool beginUpdate();
    bool endUpdate();
    bool beginItemUpdate(const Selection &position);
    bool endItemUpdate(const Selection &position);
    bool beginItemUpdate(int row, int column) { return beginItemUpdate(Selection(row, column)); }
    bool endItemUpdate(int row, int column) { return endItemUpdate(Selection(row, column)); }

    void setCharacter(const Selection &position, QZOVffNode *fileNode, int fontIndex, unsigned gid, double xScale,
                      double yScale, double xPlacement, double yPlacement, double xAdvance, double yAdvance,
                      int showFlags, const QColor &color, double z);
    void setCharacter(int row, int column, QZOVffNode *fileNode, int fontIndex, unsigned gid, double xScale,
                      double yScale, double xPlacement, double yPlacement, double xAdvance, double yAdvance,
                      int showFlags, const QColor &color, double z)
    {
        setCharacter(Selection(row, column), fileNode, fontIndex, gid, xScale, yScale, xPlacement, yPlacement,
                     xAdvance, yAdvance, showFlags, color, z);
    }

    QList<Selection> itemsAt(const QPointF &scenePoint) const;
    QList<Selection> advanceItemsAt(const QPointF &scenePoint) const;
    // The visible positions, in text order, whose advance cell holds the point.
    QList<Selection> positionsAt(const QPointF &scenePoint) const { return advanceItemsAt(scenePoint); }
    // The index of the anchor hit, -1 or -2 for the derived first or second
    // anchor of a glyph without anchors, -3 for no hit or no item.
    int anchorAt(const Selection &position, const QPointF &scenePoint, double tolerance) const;
    Selection anchorItemAt(const QPointF &scenePoint, double tolerance) const;

    // The scene rectangle becomes the union of the visible glyphs.
    void layout();

private:
    bool ensure(const Selection &position);
    void removeFrom(const Selection &parent, int n);
    // Where an item sits relative to the one before it in its row.
    QPointF advanceOffset(const QZOVffCharacterItem *previous) const;
    void setViewsUpdating(bool on);

    bool m_suspended = false;
    int m_direction = 0;
    QGraphicsScene *m_scene = nullptr;
    QList<QList<QZOVffCharacterItem *>> m_rows;
    QHash<const QZOVffCharacterItem *, QList<QZOVffCharacterItem *>> m_components;
};
