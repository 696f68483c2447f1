#include "otfcheckerlanguage.h"

OTFCheckerLanguage::OTFCheckerLanguage(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
}

OTFCheckerLanguage::~OTFCheckerLanguage() = default;
