/*
 * Parses and checks whole numbers typed into panel edits, handing other text types to the base
 * class. validate and value read numbers through the same decimalValue and compare them with the
 * same range, but out of range validate refuses where value clamps.
 */
#include "qzovpanelvalidator.h"

#include <QRegularExpression>

namespace {

bool decimalValue(const QString &text, qlonglong *value)
{
    // Eighteen digits always fit a qlonglong, so a number too large for int still reaches the
    // range check unwrapped.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

} // namespace

QZOVPanelValidator::QZOVPanelValidator(QObject *parent, int type, int mode) : QZOVValidator(parent, type, mode)
{
}

QValidator::State QZOVPanelValidator::validate(QString &input, int &pos) const
{
    if (!isNumericText(input))
        return QZOVValidator::validate(input, pos);
    const bool special = (mode() & MODE_SPECIAL_MASK) != 0;
    if (special && (input.isEmpty() || input == specialText))
        return Acceptable;
    if (special && specialText.startsWith(input))
        return Intermediate;
    if (input.isEmpty() || input == QLatin1String("-") || input == QLatin1String("+"))
        return Intermediate;
    qlonglong v = 0;
    if (!decimalValue(input, &v))
        return Invalid;
    int lowest = 0, highest = 0;
    range(lowest, highest);
    return v >= lowest && v <= highest ? Acceptable : Invalid;
}

int QZOVPanelValidator::value(const QString &text) const
{
    if (!isNumericText(text))
        return int(textToDouble(text));
    if ((mode() & MODE_SPECIAL_MASK) && (text.isEmpty() || text == specialText))
        return specialTextToValue(text);
    qlonglong v = 0;
    if (!decimalValue(text, &v))
        return 0;
    int lowest = 0, highest = 0;
    range(lowest, highest);
    // With a highest of 32767, 40000 gives 32767; a text of 19 digits gives 0 above.
    return int(std::clamp<qlonglong>(v, lowest, highest));
}
