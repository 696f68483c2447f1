#include "otfcheckerlanguage.h"

OTFCheckerLanguage::OTFCheckerLanguage(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
}

OTFCheckerLanguage::~OTFCheckerLanguage() = default;
