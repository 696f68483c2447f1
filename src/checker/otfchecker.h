#pragma once
// The consistency checker window: a headline, the selector of the font of a
// collection, and one tab per checker page.
#include "qzovffdisplay.h"
#include "ui_otfchecker.h"

class OTFChecker : public OTFDisplay, public Ui::OTFChecker
{
    Q_OBJECT
public:
    explicit OTFChecker(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFChecker() override;
};
