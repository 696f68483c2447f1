#pragma once
// The two panels of the Interpolation tool over one record: the setup panel
// chooses the two glyphs and the options, the control panel sets factors
// and offsets with sliders and edits.
#include "qzovfunctionwidget.h"
#include "qzovtoolparameters.h"
#include "ui_qzovffinterpolsetup.h"
#include "ui_qzovinterpolcontrol.h"

class QZOVffCharSelector;
class QZOVValidator;

class QZOVffInterpolParamWidget : public QZOVParameterWidget<Ui::QZOVffInterpolSetup, QZOVffInterpolParameter>
{
    Q_OBJECT
public:
    explicit QZOVffInterpolParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QZOVffCharSelector *selector(int n) const { return m_selectors[n]; }

signals:
    void parameterChanged(QZOVffInterpolParameter p);

public slots:
    void setParameter(const QZOVffInterpolParameter &p) { QZOVParameterWidget::setParameter(p); }

protected:
    void emitParameterChanged(const QZOVffInterpolParameter &p) override { emit parameterChanged(p); }
    void readForm(QZOVffInterpolParameter &p) override;
    void writeForm(const QZOVffInterpolParameter &p) override;
    void applyExecutableState(int state) override;

private:
    QZOVffCharSelector *m_selectors[2] = {};
    QZOVffInterpolParameter m_stored;
};

class QZOVffInterpolControl : public QZOVParameterWidget<Ui::QZOVInterpolControl, QZOVffInterpolParameter>
{
    Q_OBJECT
public:
    explicit QZOVffInterpolControl(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The unit size the offset sliders range over: the record's, or for a
    // record without one the em of the first glyph's font (15000 without a
    // font).
    static int effectiveBodySize(const QZOVffInterpolParameter &p);

signals:
    void parameterChanged(QZOVffInterpolParameter p);

public slots:
    void setParameter(const QZOVffInterpolParameter &p) { QZOVParameterWidget::setParameter(p); }
    void onFxSliderMoved();
    void onFySliderMoved();
    void onFxEditFinished();
    void onFyEditFinished();
    void onDxSliderMoved();
    void onDySliderMoved();
    void onDxEditFinished();
    void onDyEditFinished();
    void onFxyCheckToggled();

protected:
    void emitParameterChanged(const QZOVffInterpolParameter &p) override { emit parameterChanged(p); }
    void readForm(QZOVffInterpolParameter &p) override;
    void writeForm(const QZOVffInterpolParameter &p) override;

private:
    void factorMoved(QSlider *from, QLineEdit *fromEdit, QSlider *to, QLineEdit *toEdit);
    void factorEdited(QLineEdit *edit, QSlider *slider);
    void offsetEdited(QLineEdit *edit, QSlider *slider);

    QZOVValidator *m_validator = nullptr;
    QZOVffInterpolParameter m_stored;
};
