#include "otfcheckerstatistics.h"

OTFCheckerStatistics::OTFCheckerStatistics(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
}

OTFCheckerStatistics::~OTFCheckerStatistics() = default;
