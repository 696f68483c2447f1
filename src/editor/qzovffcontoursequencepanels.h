/*
 * Fits the generic parameter panel to two forms, each holding its choice as one int. The base
 * class does the shared work, while the overrides read the form, fill it and send the typed change
 * signal.
 */
#pragma once
// The panels of the Contour Sequence and Sense of Rotation tools: one
// integer each, chosen with radio buttons.
#include "qzovffcontoursequencesetupform.h"
#include "qzovffsenseofrotationsetupform.h"
#include "qzovfunctionwidget.h"

class QButtonGroup;

// The value is 0 for bottom, 1 for top or 2 for automatic, plus 4 when the click check box is on.
class QZOVffContourSequenceParamWidget : public QZOVParameterWidget<Ui::QZOVffContourSequenceSetup, int>
{
    Q_OBJECT
public:
    explicit QZOVffContourSequenceParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    // moc does not support class templates, so the slot and the signal are declared here and
    // forward to the template base.
    void setParameter(int p) { QZOVParameterWidget::setParameter(p); }

signals:
    void parameterChanged(int p);

protected:
    void emitParameterChanged(const int &p) override { emit parameterChanged(p); }
    void readForm(int &p) override;
    void writeForm(const int &p) override;
    void applyExecutableState(int state) override;

private:
    // Owned by the panel as its child; its button ids are the parameter values without the 4.
    QButtonGroup *m_group;
};

// Values 0 to 5 each stand for one button; -1 means no single choice.
class QZOVffSenseOfRotationParamWidget : public QZOVParameterWidget<Ui::QZOVffSenseOfRotationSetup, int>
{
    Q_OBJECT
public:
    explicit QZOVffSenseOfRotationParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void setParameter(int p) { QZOVParameterWidget::setParameter(p); }

signals:
    void parameterChanged(int p);

protected:
    void emitParameterChanged(const int &p) override { emit parameterChanged(p); }
    void readForm(int &p) override;
    void writeForm(const int &p) override;
};
