#pragma once
// The panel of the Improve tool: a switch and, where the check has one, a
// threshold per contour check, and three buttons that run the tool to
// correct, to mark only, or to clear the marks.
#include "improvedriver.h"
#include "qzovffimprovesetupform.h"
#include "qzovfunctionwidget.h"

#include <QMetaType>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QZOVValidator;

Q_DECLARE_METATYPE(ImproveParam)

class QZOVffImproveParamWidget : public QZOVParameterWidget<Ui::QZOVffImproveSetup, ImproveParam>
{
    Q_OBJECT
public:
    explicit QZOVffImproveParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void setParameter(const ImproveParam &p) { QZOVParameterWidget::setParameter(p); }
    void func_Autocorrect();
    void func_Exec_Display_Only();
    void func_ClearMarks();

signals:
    void parameterChanged(const ImproveParam &p);

protected:
    void emitParameterChanged(const ImproveParam &p) override { emit parameterChanged(p); }
    void readForm(ImproveParam &p) override;
    void writeForm(const ImproveParam &p) override;
    void applyExecutableState(int state) override;

private:
    void run(int mode);

    QZOVValidator *m_validator;
    int32_t m_mode = 0;
    float m_pressx = 0;
    float m_pressy = 0;
};
