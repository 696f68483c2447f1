#pragma once
// The checker page "Language"; its form comes with its checks.
#include "qzovffdisplay.h"

class OTFCheckerLanguage : public OTFDisplay
{
    Q_OBJECT
public:
    explicit OTFCheckerLanguage(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFCheckerLanguage() override;
};
