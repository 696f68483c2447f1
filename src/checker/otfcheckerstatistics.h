#pragma once
// The checker page "Statistics": the font box, extremes, maxima and Windows
// metrics stored in the font beside the values computed from its glyphs.
#include "qzovffdisplay.h"
#include "ui_otfcheckerstatistics.h"

class OTFCheckerStatistics : public OTFDisplay, public Ui::OTFCheckerStatistics
{
    Q_OBJECT
public:
    explicit OTFCheckerStatistics(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerStatistics() override;
};
