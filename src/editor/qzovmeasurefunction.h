#pragma once
// The "Measure" tool: a line between two points of the glyph, dragged with
// the mouse (snapping to the origin, the advance point and outline points)
// or typed into its panel as points, deltas, or distance and angle. It
// changes no outline; the points are kept in the settings in units of an
// em of 15000.
#include "qzovffchartooltemplates.h"
#include "qzovmeasuresetupform.h"
#include "qzovpaintmapping.h"

#include <QMetaType>

struct QZOVMeasureParameter {
    float x1, y1, x2, y2;

    void clear() { x1 = y1 = x2 = y2 = 0; }
    // In double, so that 15000 units at 1000 per em give 1000 exactly.
    void scale(double factor)
    {
        x1 = float(x1 * factor);
        y1 = float(y1 * factor);
        x2 = float(x2 * factor);
        y2 = float(y2 * factor);
    }
};
Q_DECLARE_METATYPE(QZOVMeasureParameter)

// From an em of from to one of to; 0 counts as 15000.
void rescaleMeasureParameter(QZOVMeasureParameter &p, double from, double to);

// Distance and angle (degrees) of a vector, and the vector of a distance
// and angle, with the single-precision half pi of the measure tool.
void measurePolar(float dx, float dy, float &distance, float &angle);
void measureVector(float distance, float angle, float &dx, float &dy);

class QZOVMeasureTemplate : public QZOVGraphicsEditorItem
{
public:
    QZOVMeasureTemplate();

    void setMapping(const QZOVPaintMapping &m) { m_mapping = m; }
    void setShift(float shift) { m_shift = shift; }
    void setParameter(const QZOVMeasureParameter &p) { m_parameter = p; }
    const QZOVMeasureParameter &parameter() const { return m_parameter; }
    float shift() const { return m_shift; }
    // The end points on the scene (before the item's own transform).
    QPointF firstPoint() const;
    QPointF secondPoint() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QZOVPaintMapping m_mapping;
    QZOVMeasureParameter m_parameter;
    float m_shift = 0;
};

class QZOVMeasureParamWidget : public QZOVParameterWidget<Ui::QZOVMeasureSetup, QZOVMeasureParameter>
{
    Q_OBJECT
public:
    explicit QZOVMeasureParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void setParameter(const QZOVMeasureParameter &p) { QZOVParameterWidget::setParameter(p); }
    void onXYEditFinished();
    void onDXYEditFinished();
    void onDistEditFinished();
    void onDistAngleEditFinished();

signals:
    void parameterChanged(const QZOVMeasureParameter &p);

protected:
    void emitParameterChanged(const QZOVMeasureParameter &p) override { emit parameterChanged(p); }
    void readForm(QZOVMeasureParameter &p) override;
    void writeForm(const QZOVMeasureParameter &p) override;

private:
    void moveSecondPoint(float distance, float angle);

    float m_halfPi;
    float m_dx = 0, m_dy = 0, m_distance = 0, m_angle = 0;
    QZOVMeasureParameter m_kept{};
};

class QZOVffFuncCharMeasure : public QZOVffFuncCharParDockTool<QZOVMeasureParameter, QZOVMeasureParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharMeasure(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);
    ~QZOVffFuncCharMeasure() override;

    QZOVMeasureTemplate *templateItem() const { return m_template; }
    bool isDragging() const { return m_dragging; }

    void exchangeSettings(bool write) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void characterUpdated() override { updateTemplate(); }
    void emSizeChanged(double oldEm, double newEm) override;
    void parameterUpdated() override { updateTemplate(); }

    // The glyph position of an event (x from the glyph origin), snapped
    // when asked; false without an event or a character item.
    bool glyphPosition(QGraphicsSceneMouseEvent *event, bool snap, float *x, float *y) const;

public slots:
    void updateActivities() override;
    void setParameter(const QZOVMeasureParameter &p) { QZOVffFuncCharParDockTool::setParameter(p); }
    void updateTemplate();

signals:
    void parameterChanged(const QZOVMeasureParameter &p);

protected:
    void emitParameterChanged(const QZOVMeasureParameter &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVMeasureParamWidget *panel) override;

private:
    bool snapMeasurePoint(QGraphicsSceneMouseEvent *event, float *x, float *y, int pixels = -1) const;

    QZOVMeasureTemplate *m_template = nullptr;
    bool m_dragging = false;
};
