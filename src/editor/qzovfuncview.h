#pragma once
// The view tools of the glyph editor: zoom by click or dragged rectangle
// (Shift zooms out), scroll by hand, one-step zoom in and out, and a
// scroll by hand for as long as the space bar is held. It touches no glyph,
// only the attributes of its scene's views.
#include "qzovgraphicseditorscene.h"

#include <QRectF>

class QAction;

class QZOVFuncView : public QZOVGraphicsEditorFunction
{
    Q_OBJECT
public:
    enum StateBits {
        ScrollOn = 0x01,
        SpaceHeld = 0x02,
        ZoomOn = 0x04,
        ZoomOutBit = 0x08,
        Dragging = 0x10,
        ZoomPending = 0x20,
    };

    explicit QZOVFuncView(QZOVGraphicsEditorScene *scene = nullptr, QObject *parent = nullptr);

    int state() const { return m_state; }
    QAction *scrollAction() const { return m_scroll; }
    QAction *zoomAction() const { return m_zoom; }
    QAction *zoomInAction() const { return m_zoomIn; }
    QAction *zoomOutAction() const { return m_zoomOut; }

    void registerShortcuts() override;
    void joinActionGroups(bool leave) override;
    void installActions(QWidget *window, bool remove) override;
    void updateViewAttributes(QWidget *view, bool remove) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

public slots:
    void activateScroll(bool on);
    void activateZoom(bool on);
    void zoomIn();
    void zoomOut();

private:
    void zoomStep(bool out);
    void handleKey(QKeyEvent *event, bool press);
    void recomputeActivities();

    int m_state = 0;
    QRectF m_zoomRect;
    const QRectF *m_request = nullptr;
    QAction *m_scroll = nullptr;
    QAction *m_zoom = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_zoomOut = nullptr;
};
