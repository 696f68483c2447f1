#pragma once
// The zooming view of a graphics editor scene: a zoom factor over a base
// mapping of scene units to millimetres on the screen, a rubber band
// anchored at the last press, the scene's ground items drawn behind its
// items, and the link through which the scene's functions adapt the view.
#include <QGraphicsView>
#include <QPointer>
#include <QRubberBand>
#include <QTransform>

class QZOVEditorFunction;
class QZOVGraphicsEditorScene;

class QZOVRubberBand : public QRubberBand
{
    Q_OBJECT
public:
    QZOVRubberBand(Shape shape, QWidget *parent = nullptr);

    // From the anchor (top left) to the current point (bottom right), not
    // normalised; the line shape draws from the one to the other.
    void setBandRect(const QRect &rect);
    QRect bandRect() const { return m_bandRect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_bandRect;
};

class QZOVGraphicsEditorView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr qreal MaxZoom = 2048.0;
    static constexpr qreal MinZoom = 1.0 / 2048.0;

    explicit QZOVGraphicsEditorView(QWidget *parent = nullptr);
    explicit QZOVGraphicsEditorView(QGraphicsScene *scene, QWidget *parent = nullptr);

    // Shows the scene and links it; the links of a scene shown before go.
    void setEditorScene(QGraphicsScene *scene);
    bool connectScene();

    // Read from the matrix that is set.
    qreal zoomFactor() const;
    // With a non-empty rectangle, fits it into the view; otherwise one zoom
    // step about the rectangle's centre, the point under the cursor or the
    // view's centre. The factor stays within MinZoom .. MaxZoom.
    void applyZoom(const QRectF *rect, bool zoomOut);
    // Offsets and scales in millimetres per scene unit.
    void setBaseMapping(qreal offsetX, qreal offsetY, qreal scaleX, qreal scaleY);
    // The name the views of a fixed physical scale know it by.
    void setPhysicalTransform(qreal offsetX, qreal offsetY, qreal scaleX, qreal scaleY)
    {
        setBaseMapping(offsetX, offsetY, scaleX, scaleY);
    }
    QTransform baseMatrix() const { return m_baseMatrix; }
    void setResizeNotification(bool on) { m_resizeNotification = on; }
    bool resizeNotification() const { return m_resizeNotification; }

    QZOVRubberBand *showRubberBand(QRubberBand::Shape shape, bool show);
    QZOVRubberBand *showLineRubberBand(bool show) { return showRubberBand(QRubberBand::Line, show); }
    QZOVRubberBand *showRectRubberBand(bool show) { return showRubberBand(QRubberBand::Rectangle, show); }
    QZOVRubberBand *rubberBand() const { return m_rubberBand; }
    QPoint pressPos() const { return m_pressPos; }

public slots:
    void setZoomFactor(qreal factor);
    void forgetScene();
    void updateFunctionAttributes(QZOVEditorFunction *function, bool leaving);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void init();
    void applyMatrix();
    void disconnectScene();

    QPointer<QZOVRubberBand> m_rubberBand;
    QPoint m_pressPos;
    QTransform m_baseMatrix;
    qreal m_zoomFactor = 1.0;
    bool m_resizeNotification = false;
    QPointer<QZOVGraphicsEditorScene> m_connectedScene;
};
