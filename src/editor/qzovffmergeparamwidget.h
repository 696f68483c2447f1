#pragma once
// The panel of the Merge tool: the source glyph from any open font, the
// adjustment, the numeric position, the vertical offset and whether the
// edited glyph keeps its width. In dialog mode OK and Cancel replace the
// Execute button, and OK waits for a source glyph.
#include "qzovfunctionwidget.h"
#include "qzovtoolparameters.h"
#include "ui_qzovffmergesetup.h"

#include <QButtonGroup>

class QZOVffCharSelector;
class QZOVPanelValidator;

class QZOVffMergeParamWidget : public QZOVParameterWidget<Ui::QZOVffMergeSetup, QZOVffFuncCharMergeParameter>
{
    Q_OBJECT
public:
    explicit QZOVffMergeParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setDialogMode(bool on) override;
    bool isDialogMode() const { return m_dialogMode; }
    QZOVffCharSelector *selector() const { return m_selector; }
    QButtonGroup *group() const { return m_group; }

signals:
    void parameterChanged(QZOVffFuncCharMergeParameter p);

public slots:
    void setParameter(const QZOVffFuncCharMergeParameter &p);

protected:
    void emitParameterChanged(const QZOVffFuncCharMergeParameter &p) override;
    void readForm(QZOVffFuncCharMergeParameter &p) override;
    void writeForm(const QZOVffFuncCharMergeParameter &p) override;

private:
    void updateOkButton();

    QZOVffCharSelector *m_selector = nullptr;
    QButtonGroup *m_group = nullptr;
    QZOVPanelValidator *m_validator = nullptr;
    bool m_dialogMode = false;
};
