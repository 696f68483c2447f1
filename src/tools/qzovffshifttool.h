#pragma once
// The shift tool, the glyph editor's fallback tool: the selected points
// move by the arrow keys, by dragging with the mouse and through its panel;
// "Shift Smooth" moves them through the outline's smooth shift, and a
// middle click inserts or relabels a point. It also keeps the offsets of
// the editor's paste-and-shift.
#include "qzovfftransformtool.h"

class QAction;
struct RwbCharacter;

class QZOVffFuncCharShift : public QZOVffFuncCharTransform
{
    Q_OBJECT
public:
    using ShiftPasteParameter = QZOVffShiftPasteParameter;
    // Shift flag bits: an axis that the mouse does not move.
    enum ShiftFlag { LockX = 1, LockY = 2 };

    QZOVffFuncCharShift(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);
    ~QZOVffFuncCharShift() override;

    QAction *shiftAction() const { return m_shift; }
    QAction *smoothAction() const { return m_smooth; }
    int arrowBase() const { return m_arrowBase; }
    int shiftFlags() const { return m_shiftFlags; }
    const ShiftPasteParameter &pasteOffsets() const { return m_paste; }
    const ShiftPasteParameter &bodyPasteOffsets() const { return m_pasteBody; }
    bool isDragging() const { return m_dragCopy != nullptr; }

    // Both offsets times to/from, rounded to whole units, halves away from
    // zero; a size of 0 counts as a 15000-unit body.
    static ShiftPasteParameter scalePaste(const ShiftPasteParameter &p, double from, double to);

    void registerShortcuts() override;
    void joinActionGroups(bool leave) override;
    void installActions(QWidget *window, bool remove) override;
    void exchangeSettings(bool write) override;
    void itemChanged(QGraphicsItem *item, const QRectF &area) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void emSizeChanged(double oldEm, double newEm) override;

    // The middle button's edit: the label of the point under the mouse
    // changes, or a point is inserted there.
    void quickModeEdit(QGraphicsSceneMouseEvent *event);

public slots:
    void updateActivity();
    void setOther(int arrowBase, int shiftFlags, const QZOVffShiftPasteParameter &paste);

signals:
    void otherChanged(int arrowBase, int shiftFlags, const QZOVffShiftPasteParameter &paste);

private:
    // The body copy brought up to date with the offsets at em size em.
    void rebasePaste(double em);
    void startDrag();
    // Ends a drag: with the glyph still the one dragged, what it shows is
    // kept as the drag's undo step; otherwise the outline is not touched.
    void endDrag();
    // Whether the glyph item still shows the glyph and outline of the drag.
    bool dragGlyphIsCurrent() const;

    QAction *m_shift = nullptr;
    QAction *m_smooth = nullptr;
    bool m_pressed = false;
    // Set at the first move of a press, so that a drag that could not begin
    // does not try again on every move.
    bool m_dragTried = false;
    RwbCharacter *m_dragCopy = nullptr;
    // Compared, never followed, once the glyph may have changed.
    QZOVOutline *m_dragOutline = nullptr;
    uint64_t m_dragSerial = 0;
    QZOVffNode *m_dragFile = nullptr;
    int m_dragFontIndex = -1;
    unsigned m_dragGid = 0;
    int m_savedLevel = 0;
    int m_arrowBase = 1;
    int m_shiftFlags = 0;
    ShiftPasteParameter m_paste{3000.0, 1500.0};
    ShiftPasteParameter m_pasteBody{3000.0, 1500.0};
};
