#pragma once
// Selection in the glyph editor: the four selection levels, select or
// deselect all, and the left button: a click picks the nearest point (or
// its contour, group or glyph by level), a double click a whole contour, a
// drag from empty space a rubber band. Ctrl toggles, Shift extends.
#include "qzovffcharacterfunction.h"

class QAction;
class QActionGroup;

class QZOVffFuncCharSelect : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    enum GestureBits { Pressed = 0x01, DoubleClicked = 0x02, Banding = 0x04, CtrlHeld = 0x08, ShiftHeld = 0x10 };

    QZOVffFuncCharSelect(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    // 8 no modifier, 16 Ctrl, 32 Shift, 48 both; 0 refuses the gesture.
    static int modifierFlags(Qt::KeyboardModifiers modifiers);

    int gestureState() const { return m_gesture; }
    QAction *modeAction(int mode) const;
    QAction *selectAllAction() const { return m_selectAll; }
    void syncModeActions();

    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;
    void updateViewAttributes(QWidget *view, bool remove) override;
    void characterUpdated() override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

public slots:
    void setSelectionMode(QAction *action);

private:
    // Applies a hit test; answers its flag word.
    int applyHit(int flags, const QPointF *p, const QPointF *q, double tolerance);
    // A left press or double click with a selection modifier starts a gesture
    // of the kind: its modifier flags, or 0 when the event is passed on.
    int beginGesture(QGraphicsSceneMouseEvent *event, int kind);

    unsigned m_gesture = 0;
    QActionGroup *m_group = nullptr;
    QAction *m_modes[4] = {};
    QAction *m_selectAll = nullptr;
};
