#pragma once
// The checker page "Language": which scripts and languages the font's
// mapped characters cover, beside the font's glyphs and what is missing.
#include "qzovffdisplay.h"
#include "ui_otfcheckerlanguage.h"

class OTFCheckerLanguage : public OTFDisplay, public Ui::OTFCheckerLanguage
{
    Q_OBJECT
public:
    explicit OTFCheckerLanguage(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerLanguage() override;
};
