#include "otfcheckerhead.h"

OTFCheckerHead::OTFCheckerHead(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
}

OTFCheckerHead::~OTFCheckerHead() = default;
