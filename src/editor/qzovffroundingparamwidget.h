/*
 * Declares the panel that binds the generated form to RoundingParam through the template base.
 * Records enter by setParameter and leave by parameterChanged.
 */
#pragma once
// The Rounding tool's panel: the twelve values of the rounding record in
// line edits, and its Execute button.
#include "cornerrounding.h"
#include "qzovff.h"
#include "qzovffroundingsetupform.h"
#include "qzovfunctionwidget.h"

class QZOVValidator;

class QZOVffRoundingParamWidget : public QZOVParameterWidget<Ui::QZOVffRoundingSetup, RoundingParam>,
                                  public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffRoundingParamWidget(QWidget *parent = nullptr,
                                       Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void parameterChanged(RoundingParam p);

public slots:
    // Hides the template's method of the same name, so the call has to be qualified; an
    // unqualified one would call this slot again without end.
    void setParameter(RoundingParam p)
    {
        QZOVParameterWidget<Ui::QZOVffRoundingSetup, RoundingParam>::setParameter(p);
    }

protected:
    void emitParameterChanged(const RoundingParam &p) override { emit parameterChanged(p); }
    void readForm(RoundingParam &p) override;
    void writeForm(const RoundingParam &p) override;

private:
    // One instance serves all the edits and both conversions.
    QZOVValidator *m_validator;
};
