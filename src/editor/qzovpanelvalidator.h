#pragma once
// The validator of the panels' whole-number edits: plain decimal numbers
// within the value type's range (and the special text where the mode has
// one). The node editors' validator also takes hexadecimal digits and bit
// patterns, so that 40000 in a 16-bit field would read as -25536; a panel
// field means the number typed.
#include "qzovvalidator.h"

class QZOVPanelValidator : public QZOVValidator
{
    Q_OBJECT
public:
    explicit QZOVPanelValidator(QObject *parent = nullptr, int type = VT_LONG, int mode = MODE_DEC);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override {}

    // The number a text stands for, within the type's range; 0 for a text
    // that is none (or the special value where the mode has one).
    int value(const QString &text) const;
};
