#pragma once
// The editing surface: a graphics scene that embeds the editor of its
// functions, offers them its events by activity bit, keeps ground items that
// its views draw behind the items, and grows its rectangle to whatever an
// item announces.
#include "qzoveditor.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QList>
#include <QPointF>

class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneDragDropEvent;
class QGraphicsSceneMouseEvent;
class QGraphicsView;
class QKeyEvent;
class QPainter;
class QZOVGraphicsEditorScene;

// A decoration drawn by the views behind the scene's items.
class QZOVGraphicsEditorGroundItem
{
public:
    virtual ~QZOVGraphicsEditorGroundItem();
    // Makes every view of the item's scene repaint.
    virtual void update();
    virtual void draw(QPainter *painter, const QRectF &exposed, QGraphicsView *view) = 0;

    QZOVGraphicsEditorScene *scene() const { return m_scene; }
    void setScene(QZOVGraphicsEditorScene *scene) { m_scene = scene; }

private:
    QZOVGraphicsEditorScene *m_scene = nullptr;
};

// The base of the scene's editable items. Every change is bracketed by
// beginUpdate and finishUpdate, which announces the changed area.
class QZOVGraphicsEditorItem : public QGraphicsItem
{
public:
    explicit QZOVGraphicsEditorItem(QGraphicsItem *parent = nullptr);

    bool beginUpdate();
    void endUpdate(bool notify);
    void continueUpdate() { endUpdate(false); }
    void finishUpdate() { endUpdate(true); }
    QRectF cachedRect() const { return m_cachedRect; }

private:
    QRectF m_cachedRect;
};

class QZOVGraphicsEditorFunction : public QZOVEditorFunction
{
    Q_OBJECT
public:
    // With a scene the function registers itself at once, before any
    // subclass is built: only the base operations run at that registration.
    explicit QZOVGraphicsEditorFunction(QZOVGraphicsEditorScene *scene = nullptr, QObject *parent = nullptr);

    virtual void itemChanged(QGraphicsItem *item, const QRectF &area) {}
    virtual void sceneChanged(bool leaving) {}
    virtual void contextMenuEvent(QGraphicsSceneContextMenuEvent *event);
    virtual void dragEnterEvent(QGraphicsSceneDragDropEvent *event);
    virtual void dragLeaveEvent(QGraphicsSceneDragDropEvent *event);
    virtual void dragMoveEvent(QGraphicsSceneDragDropEvent *event);
    virtual void dropEvent(QGraphicsSceneDragDropEvent *event);
    virtual void keyPressEvent(QKeyEvent *event);
    virtual void keyReleaseEvent(QKeyEvent *event);
    virtual void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event);
    virtual void mouseMoveEvent(QGraphicsSceneMouseEvent *event);
    virtual void mousePressEvent(QGraphicsSceneMouseEvent *event);
    virtual void mouseReleaseEvent(QGraphicsSceneMouseEvent *event);

    QZOVGraphicsEditorScene *scene() const { return m_scene; }
    // Used by the scene only.
    void bindScene(QZOVGraphicsEditorScene *scene);
    bool dragAccepted() const { return m_dragAccepted; }
    void setDragAccepted(bool accepted) { m_dragAccepted = accepted; }
    bool itemAreaChanged(QGraphicsItem *item, const QRectF &area, bool repaint);

private:
    bool m_dragAccepted = false;
    QZOVGraphicsEditorScene *m_scene = nullptr;
};

class QZOVGraphicsEditorScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit QZOVGraphicsEditorScene(QObject *parent = nullptr);
    ~QZOVGraphicsEditorScene() override;

    QZOVEditor *editor() { return &m_editor; }
    void addFunction(QZOVEditorFunction *function);
    bool removeFunction(QZOVEditorFunction *function);
    void deleteFunctions();

    void addEditorItem(QZOVGraphicsEditorItem *item);
    // The scene owns the ground items it holds; removing hands one back.
    void addGroundItem(QZOVGraphicsEditorGroundItem *item);
    void removeGroundItem(QZOVGraphicsEditorGroundItem *item);
    const QList<QZOVGraphicsEditorGroundItem *> &groundItems() const { return m_groundItems; }
    void drawGroundItems(QPainter *painter, const QRectF &exposed, QGraphicsView *view);
    void emitGroundChanged(QZOVGraphicsEditorGroundItem *item) { emit groundChanged(item); }

    bool itemAreaChanged(QGraphicsItem *item, const QRectF &area, bool repaint);
    // The scene rectangle only grows; it is never smaller than (0, 0, 1, 1).
    virtual void updateSceneRect(const QRectF &area);
    void updateSceneRect() { updateSceneRect(QRectF()); }
    // A distance of pixels on the event's view in scene units; -1 takes the
    // glyph editor's point snap distance.
    qreal snapDistance(QGraphicsSceneEvent *event, int pixels = -1) const;
    QGraphicsView *viewOfEvent(QGraphicsSceneEvent *event) const;

signals:
    void groundChanged(QZOVGraphicsEditorGroundItem *item);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QList<QPointer<QZOVGraphicsEditorFunction>> graphicsFunctions() const;
    bool isMine(QZOVGraphicsEditorFunction *function) const;
    template <class Event, class Call>
    bool offer(Event *event, int bit, Call call);
    void offerDragEnd(QGraphicsSceneDragDropEvent *event, int bit,
                      void (QZOVGraphicsEditorFunction::*handler)(QGraphicsSceneDragDropEvent *));

    QList<QZOVGraphicsEditorGroundItem *> m_groundItems;
    QZOVEditor m_editor;
};

// The scene travel of the dragging button since it was pressed; constrained
// to the larger component (a tie keeps x).
QPointF mouseDragDelta(QGraphicsSceneMouseEvent *event, Qt::MouseButton button, bool constrain);

// Where a point lies against a rectangle's handle frame, with tolerances tx
// and ty (y counts from the rectangle's smaller y, called its top): -1 far
// outside, 18 the ring within two tolerances, 2 to 5 the corners (top-left,
// top-right, bottom-left, bottom-right), 6 and 9 the middle thirds of the
// top and bottom bands, 7 and 8 those of the left and right bands, 10 and 11
// the outer thirds of the top band, 16 and 17 of the bottom band, 12 and 14
// of the left band, 13 and 15 of the right band, 0 the centre cell and 1
// the other inner cells.
int rectHandleRegion(const QRectF &rect, double tx, double ty, const QPointF &p);

// The event's button: left 1, middle 2, right 3, each 3 more with exactly
// Control held; 0 for another button or no event.
int mouseActionCode(const QGraphicsSceneMouseEvent *event);
