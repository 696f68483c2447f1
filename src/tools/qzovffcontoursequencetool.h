#pragma once
// The contour sequence tool: at the points level the selected point becomes
// the start of its contour; at the contour levels the selected contours move
// to the end or the start of the outline, or every contour is put into its
// nesting order. With "Move by Mouse Click" a left click picks and runs.
#include "qzovffchartooltemplates.h"
#include "qzovffcontoursequencepanels.h"

class QZOVffFuncCharContourSequence : public QZOVffFuncCharParDockTool<int, QZOVffContourSequenceParamWidget>
{
    Q_OBJECT
public:
    // Parameter bits 0-1: the order; bit 2: a left click picks and runs.
    enum Order { MoveToStart = 0, MoveToEnd = 1, Automatic = 2 };
    static constexpr int MoveByClick = 4;

    QZOVffFuncCharContourSequence(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                  QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    // Bit 0 executable, bit 1 the automatic order, bit 2 the points level.
    int parameterState() override;
    void parameterUpdated() override { updateActivities(); }
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

public slots:
    void updateActivities() override;
    void setParameter(int p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(int p);

protected:
    void emitParameterChanged(const int &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffContourSequenceParamWidget *panel) override;

private:
    QZOVOutline *moveStartPoint(QZOVOutline *o);
    QZOVOutline *moveContours(QZOVOutline *o);
};
