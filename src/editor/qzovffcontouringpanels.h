#pragma once
// The panels of the Contouring tool (offset contours around the selected
// ones) and of the Hidden Lines tool (union, intersection or difference).
#include "contouringdrivers.h"
#include "qzovffcnsetupform.h"
#include "qzovffhlsetupform.h"
#include "qzovfunctionwidget.h"

#include <QMetaType>

Q_DECLARE_METATYPE(CN_PARAM)

class QZOVffCnParamWidget : public QZOVParameterWidget<Ui::QZOVffCnSetup, CN_PARAM>
{
    Q_OBJECT
public:
    explicit QZOVffCnParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void setParameter(const CN_PARAM &p) { QZOVParameterWidget::setParameter(p); }

signals:
    void parameterChanged(const CN_PARAM &p);

protected:
    void emitParameterChanged(const CN_PARAM &p) override { emit parameterChanged(p); }
    void readForm(CN_PARAM &p) override;
    void writeForm(const CN_PARAM &p) override;
};

// The Hidden Lines mode: 0 intersection, 1 first minus second, 2 second
// minus first, 3 union, -1 none or several chosen.
class QZOVffHlParamWidget : public QZOVParameterWidget<Ui::QZOVffHlSetup, long>
{
    Q_OBJECT
public:
    explicit QZOVffHlParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void setParameter(long p) { QZOVParameterWidget::setParameter(p); }

signals:
    void parameterChanged(long p);

protected:
    void emitParameterChanged(const long &p) override { emit parameterChanged(p); }
    void readForm(long &p) override;
    void writeForm(const long &p) override;
};
