/*
 * Keeps one value in four forms that are stored together, with a validator that converts between
 * them and checks ranges. Input comes in through parseText(), setRaw(), setInt() or setFloat() and
 * ends in storeConverted(); a refused input posts an error and, where the stored value is still in
 * range, keeps it. The change methods wrap these setters and report a difference in the display
 * text. A later change of type or mode touches only the validator, and text() then rebuilds the
 * display from the form that leads for the type.
 */
#include "qzovffvalue.h"

#include "qzovmessage.h"
#include "qzovvalidator.h"

#include <cstdint>

QZOVffValue::QZOVffValue(QZOVffNode *parent, const QString &text, const char *name, int accessFlags)
    : QZOVffNode(parent, name, accessFlags), m_validator(new QZOVValidator(nullptr, 1, 1, 0))
{
    parseText(text);
}

QZOVffValue::QZOVffValue(QZOVffNode *parent, unsigned length, const char *bytes, const char *name,
                         int accessFlags)
    : QZOVffNode(parent, name, accessFlags), m_validator(new QZOVValidator(nullptr, 2, 1, length))
{
    setRaw(bytes, length);
}

QZOVffValue::QZOVffValue(QZOVffNode *parent, int type, int value, bool hex, const char *name, int accessFlags)
    : QZOVffNode(parent, name, accessFlags), m_validator(new QZOVValidator(nullptr, type, hex ? 2 : 1, 0))
{
    setInt(value);
}

QZOVffValue::QZOVffValue(QZOVffNode *parent, int type, double value, const char *name, int accessFlags)
    : QZOVffNode(parent, name, accessFlags), m_validator(new QZOVValidator(nullptr, type, 1, 0))
{
    setFloat(value);
}

QZOVffValue::~QZOVffValue()
{
    // Each constructor makes its own validator, so this node is the one to free it.
    delete m_validator;
}

QString QZOVffValue::text()
{
    if (m_validator->isChanged()) {
        // Only the display form is rebuilt: reading it back would round a
        // value that holds more than a coarser form shows (a Fixed with 3
        // decimals, a float with 2).
        const int type = m_validator->type();
        switch (type) {
        case 1:
            break;
        case 2:
            m_text = m_validator->rawToText(m_raw);
            break;
        case 18:
        case 19:
            // m_double stays as it is while the raw and integer forms follow the text: 1.006 shown
            // with two decimals gives 1.01, and floatValue() still returns 1.006.
            m_text = m_validator->doubleToText(m_double);
            m_raw = m_validator->textToRaw(m_text);
            m_int = m_validator->textToInt(m_text);
            break;
        default:
            m_text = m_validator->intToText(m_int);
            m_raw = m_validator->textToRaw(m_text);
            m_double = m_validator->textToDouble(m_text);
            break;
        }
        m_validator->setChanged(false);
    }
    return m_text;
}

const QByteArray &QZOVffValue::rawData() const
{
    // Only text() rebuilds after a validator change, so until it runs these bytes are those of the
    // last store or rebuild.
    return m_raw;
}

int QZOVffValue::intValue() const
{
    return m_int;
}

double QZOVffValue::floatValue() const
{
    return m_double;
}

void QZOVffValue::afterChange(const QString &before)
{
    // A refused edit that leaves the text as it was reports nothing. The report comes after the
    // store because storeConverted() clears the changed flag.
    if (text() != before)
        setChanged(nodePath());
}

void QZOVffValue::changeText(const QString &t)
{
    QString before = text();
    // The text shown is no edit: parsing it again could round a value that
    // holds more than its display shows (a Fixed with 3 decimals).
    if (t == before)
        return;
    parseText(t);
    afterChange(before);
}

void QZOVffValue::changeInt(int value)
{
    // Taken before the store, and through text(), so that a pending type or mode change is not
    // counted as part of this edit.
    QString before = text();
    setInt(value);
    afterChange(before);
}

void QZOVffValue::changeFloat(double value)
{
    QString before = text();
    setFloat(value);
    afterChange(before);
}

void QZOVffValue::storeConverted(const QString &t, const QByteArray &raw, int i, double d)
{
    m_text = t;
    m_raw = raw;
    m_int = i;
    m_double = d;
    setChangedFlag(false);
    m_validator->setChanged(false);
}

void QZOVffValue::parseText(const QString &t)
{
    const QString path = QString::fromLatin1(nodePath());
    switch (m_validator->type()) {
    case 1:
        storeConverted(t, m_validator->textToRaw(t), m_validator->textToInt(t), m_validator->textToDouble(t));
        return;
    case 2: {
        QByteArray bytes = m_validator->textToRaw(t);
        // Too long a string is refused whole, not cut, and the stored bytes remain.
        if (m_validator->fitsLength(bytes))
            setRaw(bytes.constData(), unsigned(bytes.size()));
        else
            postMessage(tr("[ERROR] Node \"%1\" string \"%2\" has more than %3 characters.")
                            .arg(path, t)
                            .arg(m_validator->effectiveLength()),
                        true);
        return;
    }
    case 16: {
        bool ok = false;
        int v = m_validator->textToInt(t, &ok);
        if (ok)
            setInt(v);
        else
            postMessage(tr("[ERROR] Node \"%1\" invalid date/time string \"%2\".").arg(path, t), true);
        return;
    }
    case 18:
    case 19: {
        bool ok = false;
        double v = m_validator->textToDouble(t, &ok);
        if (ok)
            setFloat(v);
        else
            postMessage(tr("[ERROR] Node \"%1\" invalid floating point number format \"%2\".").arg(path, t),
                        true);
        return;
    }
    default: {
        bool ok = false;
        int v = m_validator->textToInt(t, &ok);
        // The parser takes decimal texts up to 32 unsigned bits; for a
        // signed 32-bit field one above its range would wrap to a negative.
        bool decimal = false;
        // A typed 3000000000 fits 32 unsigned bits but would become -1294967296 as an int, so the
        // wider parse catches it. A text that is not plain decimal leaves the decimal flag false
        // and skips this check.
        const qlonglong typed = t.trimmed().toLongLong(&decimal, 10);
        if (ok && decimal && m_validator->isSigned() && m_validator->type() == QZOVValidator::VT_LONG
            && typed > INT32_MAX) {
            int lo = 0, hi = 0;
            m_validator->range(lo, hi);
            postMessage(tr("[ERROR] Node \"%1\" value %2 out of range (%3 - %4).").arg(path).arg(typed).arg(lo).arg(hi),
                        true);
        } else if (ok)
            setInt(v);
        else
            postMessage(tr("[ERROR] Node \"%1\" invalid integer number format \"%2\".").arg(path, t), true);
        return;
    }
    }
}

void QZOVffValue::setRaw(const char *bytes, unsigned length)
{
    // With a null pointer the value is length bytes of zero; otherwise the pointer must give
    // length readable bytes. The length limit is not checked here: parseText() does that before it
    // calls.
    QByteArray raw = bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray(qsizetype(length), '\0');
    QString t = m_validator->rawToText(raw);
    storeConverted(t, raw, m_validator->textToInt(t), m_validator->textToDouble(t));
}

void QZOVffValue::setInt(int value)
{
    setIntChecked(value, true);
}

// fallback allows one repair after a refusal, and the nested call passes false so that it cannot
// recurse further. With a range of 1 to 10, a new node given 50 posts the error, finds its initial
// 0 out of range and stores 1. With 0 to 255, a new node given 300 stores 0, and a node that holds
// 7 keeps 7.
void QZOVffValue::setIntChecked(int v, bool fallback)
{
    if (m_validator->isIntInRange(v)) {
        QString t = m_validator->intToText(v);
        storeConverted(t, m_validator->textToRaw(t), v, m_validator->textToDouble(t));
        return;
    }
    int lo = 0, hi = 0;
    m_validator->range(lo, hi);
    const QString path = QString::fromLatin1(nodePath());
    if (m_validator->isHexMode()) {
        postMessage(tr("[ERROR] Node \"%1\" value %2%3 out of range (%4 - %5).")
                        .arg(path, QStringLiteral("0x"), QString::number(uint32_t(v), 16),
                             m_validator->intToText(lo), m_validator->intToText(hi)),
                    true);
    } else if (m_validator->isSigned()) {
        postMessage(tr("[ERROR] Node \"%1\" value %2 out of range (%3 - %4).").arg(path).arg(v).arg(lo).arg(hi),
                    true);
    } else {
        // The bounds come as ints, so an unsigned upper bound of 4294967295 arrives as -1 and
        // needs the cast to print as itself.
        postMessage(tr("[ERROR] Node \"%1\" value %2 out of range (%3 - %4).")
                        .arg(path)
                        .arg(uint32_t(v))
                        .arg(uint32_t(lo))
                        .arg(uint32_t(hi)),
                    true);
    }
    // A freshly built node must still end with a valid value, all four forms set.
    if (fallback && !m_validator->isIntInRange(m_int))
        setIntChecked(lo, false);
    else if (fallback && m_text.isNull())
        setIntChecked(m_int, false);
}

void QZOVffValue::setFloat(double value)
{
    setFloatChecked(value, true);
}

void QZOVffValue::setFloatChecked(double v, bool fallback)
{
    if (m_validator->isDoubleInRange(v)) {
        QString t = m_validator->doubleToText(v);
        storeConverted(t, m_validator->textToRaw(t), m_validator->textToInt(t), v);
        return;
    }
    postMessage(tr("[ERROR] Node \"%1\" floating point value %2 out of range.")
                    .arg(QString::fromLatin1(nodePath()), QString::number(v, 'g')),
                true);
    // Zero takes the place of the lower bound used for integers; if the type refuses it too, the
    // second call posts its own error and stops.
    if (fallback && !m_validator->isDoubleInRange(m_double))
        setFloatChecked(0.0, false);
    else if (fallback && m_text.isNull())
        setFloatChecked(m_double, false);
}

void QZOVffValue::setValueLength(unsigned length)
{
    m_validator->setLength(length);
}

void QZOVffValue::setValueType(int type)
{
    m_validator->setType(type);
}

void QZOVffValue::setHexMode(bool hex)
{
    m_validator->setMode(hex ? 2 : 1);
}

int QZOVffValue::valueType() const
{
    return m_validator->type();
}

bool QZOVffValue::isHexMode() const
{
    // Tests the bit, so a mode of 3 set on the validator directly would count as hex too.
    return (m_validator->mode() & 2) != 0;
}

unsigned QZOVffValue::valueLength() const
{
    return m_validator->length();
}
