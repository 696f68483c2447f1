#include "otfbitmapdisplay.h"

OTFBitmapDisplay::OTFBitmapDisplay(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
}

OTFBitmapDisplay::~OTFBitmapDisplay() = default;
