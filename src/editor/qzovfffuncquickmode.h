#pragma once
// Point editing by mouse buttons alone: left drags the nearest point,
// middle inserts, right deletes; with Ctrl, left relabels, middle inserts
// the other way and right shifts. Every gesture is one undo version.
#include "qzovffcharacterfunction.h"
#include "qzovoutlineselection.h"

class QAction;
struct RwbCharacter;

class QZOVffFuncCharQuickMode : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncCharQuickMode(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);
    ~QZOVffFuncCharQuickMode() override;

    QAction *action() const { return m_action; }
    bool isDragging() const { return m_pressCopy != nullptr; }
    const QZOVOutlineSelection &grabSelection() const { return m_grab; }

    void registerShortcuts() override;
    void joinActionGroups(bool leave) override;
    void installActions(QWidget *window, bool remove) override;
    void itemChanged(QGraphicsItem *item, const QRectF &area) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

public slots:
    void updateActivity();

private:
    void startDrag(QGraphicsSceneMouseEvent *event);
    // Frees the press copy: the gesture's one version stays.
    void endDrag();

    QAction *m_action = nullptr;
    QZOVOutlineSelection m_grab{1};
    // The glyph's record after the press, owned while a drag lasts.
    RwbCharacter *m_pressCopy = nullptr;
    unsigned m_dragGid = 0;
};
