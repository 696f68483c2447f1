#pragma once
// The panel of the Improve tool: a switch and, where the check has one, a
// threshold per contour check, and three buttons that run the tool to
// correct, to mark only, or to clear the marks.
#include "qzovffimprovesetupform.h"
#include "qzovfunctionwidget.h"

#include <QMetaType>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QZOVValidator;

struct ImproveParam {
    int32_t doextrpnt;
    float maxshiftext;
    int32_t dotiny;
    float maxareatiny;
    int32_t doalign;
    float maxdevalign;
    int32_t dodblp;
    float maxdistdblp;
    int32_t dodblc;
    float maxdistdblc;
    int32_t dochannel;
    float chantol;
    int32_t doinflect;
    float mindeviflct;
    int32_t dofitconic;
    float fitctol;
    int32_t dosequence;
    int32_t dooverlaps;
    int32_t doopen;
    int32_t dostartpnt;
    int32_t dosingletan;
    int32_t dotancont;
    int32_t mode; // 0 check and correct, 1 display only, 2 clear marks
    float pressx;
    float pressy;

    static ImproveParam defaults();
};
static_assert(sizeof(ImproveParam) == 25 * 4);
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
