/*
 * Ties the generic parameter panel to the Channelize form and its record. The signal and slot that
 * carry the record are declared here because moc does not support Q_OBJECT in class templates; the
 * base reaches the signal through the emitParameterChanged override.
 */
#pragma once
// The Channelize tool's panel: tolerance and italic angle, and its Execute
// button.
#include "channelizedriver.h"
#include "qzovff.h"
#include "qzovffchannelizesetupform.h"
#include "qzovfunctionwidget.h"

class QZOVValidator;

class QZOVffChannelizeParamWidget
    : public QZOVParameterWidget<Ui::QZOVffChannelizeSetup, channelize_parameter>,
      public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffChannelizeParamWidget(QWidget *parent = nullptr,
                                         Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void parameterChanged(channelize_parameter p);

public slots:
    // Hides the base method of the same name; without the qualified call it would call itself
    // endlessly.
    void setParameter(channelize_parameter p)
    {
        QZOVParameterWidget<Ui::QZOVffChannelizeSetup, channelize_parameter>::setParameter(p);
    }

protected:
    void emitParameterChanged(const channelize_parameter &p) override { emit parameterChanged(p); }
    void readForm(channelize_parameter &p) override;
    void writeForm(const channelize_parameter &p) override;

private:
    QZOVValidator *m_toleranceValidator;
    QZOVValidator *m_angleValidator;
};
