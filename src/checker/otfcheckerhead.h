#pragma once
// The checker page "Header": weight and style bits, font metrics and the
// italic angle, each a group of value fields with its own check.
#include "qzovffdisplay.h"
#include "ui_otfcheckerhead.h"

class OTFCheckerHead : public OTFDisplay, public Ui::OTFCheckerHead
{
    Q_OBJECT
public:
    explicit OTFCheckerHead(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerHead() override;
};
