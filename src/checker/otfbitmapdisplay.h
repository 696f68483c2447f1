#pragma once
// The first bitmap window: one glyph's embedded bitmap of one strike in a
// glyph cell, with the strike, glyph, zoom and metric controls beside it.
#include "qzovffdisplay.h"
#include "ui_otfbitmapdisplay.h"

class OTFBitmapDisplay : public OTFDisplay, public Ui::OTFBitmapDisplay
{
    Q_OBJECT
public:
    explicit OTFBitmapDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFBitmapDisplay() override;
};
