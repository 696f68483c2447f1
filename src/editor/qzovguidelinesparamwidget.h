#pragma once
// The panel of the Guidelines tool: the font lines, metric switches, em
// square and italic angle of a glyph's guideline set. The panel keeps an own
// copy of the set, entries included, so clearing the glyph's guidelines frees
// nothing that the tool or another copy still refers to.
#include "qzovfunctionwidget.h"
#include "qzovtoolparameters.h"
#include "ui_qzovguidelinessetup.h"

class QZOVPanelValidator;
class QZOVValidator;

class QZOVGuidelinesParamWidget : public QZOVParameterWidget<Ui::QZOVGuidelinesSetup, ZovGuidelines>
{
    Q_OBJECT
public:
    explicit QZOVGuidelinesParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVGuidelinesParamWidget() override;

    // The set as the panel holds it; records it emits share these entries
    // until the panel replaces them, so a receiver copies what it keeps
    // (guidelines_assign).
    const ZovGuidelines &stored() const { return m_stored; }

signals:
    void parameterChanged(ZovGuidelines p);

public slots:
    void setParameter(const ZovGuidelines &p) { QZOVParameterWidget::setParameter(p); }
    void clearCharGuidelines();

protected:
    void emitParameterChanged(const ZovGuidelines &p) override { emit parameterChanged(p); }
    void readForm(ZovGuidelines &p) override;
    void writeForm(const ZovGuidelines &p) override;

private:
    QZOVPanelValidator *m_intValidator = nullptr;
    QZOVValidator *m_floatValidator = nullptr;
    QZOVPanelValidator *m_percentValidator = nullptr;
    QLineEdit *m_verEdits[8] = {};
    QLineEdit *m_horEdits[8] = {};
    ZovGuidelines m_stored;
};
