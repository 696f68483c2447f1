#pragma once
// The consistency checker window: a headline, the selector of the font of a
// collection, and one tab per checker page.
#include "qzovffdisplay.h"
#include "ui_otfchecker.h"

class QZOVffOTF;

class OTFChecker : public OTFDisplay, public Ui::OTFChecker
{
    Q_OBJECT
public:
    explicit OTFChecker(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFChecker() override;

    void exchangeSettings(bool write) override;

public slots:
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
};
