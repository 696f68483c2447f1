#include "otfcheckerversion.h"

OTFCheckerVersion::OTFCheckerVersion(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
}

OTFCheckerVersion::~OTFCheckerVersion() = default;
