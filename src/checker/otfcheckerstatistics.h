#pragma once
// The checker page "Statistics"; its form comes with its checks.
#include "qzovffdisplay.h"

class OTFCheckerStatistics : public OTFDisplay
{
    Q_OBJECT
public:
    explicit OTFCheckerStatistics(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerStatistics() override;
};
