#pragma once
// The panel of the background glyph tool: which glyph of which open font is
// drawn behind the edited one, how it is aligned and offset, and which of
// its features are drawn. Each reference point keeps its own offsets.
#include "qzovfunctionwidget.h"
#include "qzovtoolparameters.h"
#include "ui_qzovffcharbkgsetup.h"

#include <QButtonGroup>

class QZOVffCharSelector;
class QZOVPanelValidator;

class QZOVffCharBkgParamWidget : public QZOVParameterWidget<Ui::QZOVffCharBkgSetup, QZOVffFuncCharBkgParam>
{
    Q_OBJECT
public:
    explicit QZOVffCharBkgParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QZOVffCharSelector *selector() const { return m_selector; }
    QButtonGroup *group() const { return m_group; }

    // The show-flag masks of the display check boxes, in form order.
    static constexpr uint32_t kDisplayMasks[8] = {0x60001, 0x2, 0x4, 0x8, 0x400C000, 0x300, 0xC00, 0x3000};
    // A flag that no box controls and every record read from the form has.
    static constexpr uint32_t kBackgroundFlag = 0x800000;

signals:
    void parameterChanged(QZOVffFuncCharBkgParam p);

public slots:
    void setParameter(const QZOVffFuncCharBkgParam &p) { QZOVParameterWidget::setParameter(p); }
    void updateAscDscWidgets(QZOVffFile *file, unsigned int fontIndex);
    void onDxyEditFinished();
    void onPosIdChanged(int id);

protected:
    void emitParameterChanged(const QZOVffFuncCharBkgParam &p) override { emit parameterChanged(p); }
    void readForm(QZOVffFuncCharBkgParam &p) override;
    void writeForm(const QZOVffFuncCharBkgParam &p) override;
    void applyExecutableState(int state) override;

private:
    QCheckBox *displayBox(int n) const;
    void showOffsets(int position);

    QZOVPanelValidator *m_validator = nullptr;
    QButtonGroup *m_group = nullptr;
    QZOVffCharSelector *m_selector = nullptr;
    uint32_t m_showFlags = 0;
    int32_t m_xoff[QZOVffFuncCharBkgParam::References] = {};
    int32_t m_yoff[QZOVffFuncCharBkgParam::References] = {};
};
