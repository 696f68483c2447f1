#pragma once
// Two panels without a parameter record, each a column of buttons whose
// texts and enabled states belong to its tool: Character Hinting and
// Review Changes.
#include "qzovff.h"
#include "qzovfunctionwidget.h"
#include "ui_qzovffhintingsetup.h"
#include "ui_qzovffreviewsetup.h"

class QZOVffHintingWidget : public QZOVFunctionWidget<Ui::QZOVffHintingSetup>, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffHintingWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void setAutohintText(const QString &text);
    void setOrighintText(const QString &text);

protected:
    // Bit 0 the autohint button, bit 1 the original-hints button.
    void applyExecutableState(int state) override;
};

class QZOVffReviewWidget : public QZOVFunctionWidget<Ui::QZOVffReviewSetup>, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffReviewWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void setUndoText(const QString &text);
    void setRedoText(const QString &text);

protected:
    // One bit a button, from Previous (bit 0) to Clear All (bit 7).
    void applyExecutableState(int state) override;
};
