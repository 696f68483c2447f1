#include "otfchecker.h"

OTFChecker::OTFChecker(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
}

OTFChecker::~OTFChecker() = default;
