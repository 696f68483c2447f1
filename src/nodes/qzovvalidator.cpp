/*
 * Converts between the text of an editor field and the value of a font data type, and judges that
 * text while it is typed. validate, fixup and normalizeText first classify text with
 * isNumericText, then use the integer, floating, string or date routines; intToText, doubleToText
 * and rawToText lead back to text. Integers travel in one 32-bit int, unsigned ones as their bit
 * pattern, so comparisons depend on isSigned. Type, mode and length belong to each object, while
 * the display override is shared by all of them.
 */
#include "qzovvalidator.h"

#include "qzovmessage.h"
#include "sfntnum.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <cstdint>

// 0 leaves the form to each validator's mode, 2 forces hexadecimal, and any other value turns off
// both the hexadecimal and the pair form.
int QZOVValidator::displayOverride = 0;
bool QZOVValidator::displayOverrideChanged = false;
const QString QZOVValidator::hexPrefix = QStringLiteral("0x");
const QString QZOVValidator::specialText = QStringLiteral("none");

namespace {

QString dateFormat() { return QStringLiteral("yyyy-MMM-dd hh:mm:ss"); }

// 66 years with 17 leap days are 24107 days, times 86400 seconds.
const uint32_t kSecondsFrom1904To1970 = 2082844800u;

// No double needs more significant digits than this for its exact expansion.
const unsigned kMaxDigits = 1000;

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // INT_MAX is above every base, so the single test d >= base in readInteger rejects both junk
    // and digits too large for the base.
    return INT_MAX;
}

// Reads the whole text the way strtol does (leading blanks, a sign, "0x" for
// base 16, base 0 choosing hexadecimal, octal or decimal), independent of the
// C locale. The magnitude saturates just above 32 bits.
bool readInteger(const QString &text, int base, bool &negative, uint64_t &magnitude)
{
    const QByteArray bytes = text.toLatin1();
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    while (p < end && isCSpace(*p))
        ++p;
    negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = (*p == '-');
        ++p;
    }
    // The prefix counts only with a hexadecimal digit behind it. A bare "0x" is read as the digit
    // 0 followed by x, which fails.
    const bool hexPrefix = end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16;
    if (base == 0) {
        if (hexPrefix) {
            base = 16;
            p += 2;
        } else {
            base = (p < end && *p == '0') ? 8 : 10;
        }
    } else if (base == 16 && hexPrefix) {
        p += 2;
    }
    // Empty text, blanks alone or a lone sign hold no digit and fail here.
    if (p == end)
        return false;
    uint64_t v = 0;
    for (; p < end; ++p) {
        const int d = digitValue(*p);
        if (d >= base)
            return false;
        // Once v has passed 32 bits it stops growing, so it cannot wrap however long the text is,
        // yet the remaining digits are still checked. "99999999999" stays at 9999999999, which
        // parseInt32 then refuses.
        if (v <= 0xFFFFFFFFull)
            v = v * uint64_t(base) + uint64_t(d);
    }
    magnitude = v;
    return true;
}

// Signed first, then unsigned: a value that fits only in 32 unsigned bits is
// still accepted. The result is the true value; callers keep its low 32 bits.
bool parseInt32(const QString &text, int base, int64_t *value)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!readInteger(text, base, negative, magnitude))
        return false;
    if (negative) {
        // The two signs have different limits: "-2147483648" and "4294967295" are the extremes
        // accepted, and "-2147483649" fails.
        if (magnitude > 0x80000000ull)
            return false;
        *value = -int64_t(magnitude);
    } else {
        if (magnitude > 0xFFFFFFFFull)
            return false;
        *value = int64_t(magnitude);
    }
    return true;
}

// Unsigned values travel this way through int: 4294967295 becomes -1, and a cast back to uint32_t
// restores it.
int bitPattern(int64_t v) { return int32_t(uint32_t(v)); }

bool isPrintableLatin1(unsigned c) { return !(c < 0x20 || (c >= 0x7F && c <= 0x9F)); }

QString quoted(const QString &s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

} // namespace

QZOVValidator::QZOVValidator(QObject *parent, int type, int mode, unsigned length)
    : QValidator(parent), m_type(type), m_mode(mode), m_length(length ? length : defaultLength(type))
{
}

// The copy gets no parent, so whoever creates it must see to its deletion. The changed mark is not
// taken over from the other object.
QZOVValidator::QZOVValidator(const QZOVValidator &other)
    : QValidator(nullptr), m_type(other.m_type), m_mode(other.m_mode), m_length(other.m_length)
{
}

QZOVValidator *QZOVValidator::copySettings(const QZOVValidator &other)
{
    // Going through the setters raises the changed mark only when a setting really differs.
    setType(other.m_type);
    setMode(other.m_mode);
    setLength(other.m_length);
    return this;
}

void QZOVValidator::setDisplayOverride(int value)
{
    if (displayOverride == value)
        return;
    displayOverride = value;
    displayOverrideChanged = true;
}

void QZOVValidator::setType(int type)
{
    if (m_type != type) {
        m_type = type;
        m_changed = true;
    }
}

void QZOVValidator::setMode(int mode)
{
    if (m_mode != mode) {
        m_mode = mode;
        m_changed = true;
    }
}

void QZOVValidator::setLength(unsigned length)
{
    if (m_length != length) {
        m_length = length;
        m_changed = true;
    }
}

void QZOVValidator::setChanged(bool changed) { m_changed = changed; }

void QZOVValidator::setChanged() { m_changed = true; }

unsigned QZOVValidator::defaultLength(int type)
{
    switch (type) {
    case VT_CHAR1:
        return 1;
    case VT_CHAR2:
        return 2;
    case VT_CHAR4:
        return 4;
    default:
        return 0;
    }
}

unsigned QZOVValidator::effectiveLength() const
{
    // A code's length follows from its type, whatever m_length holds, so changing the type needs
    // no matching setLength call.
    return isCodeType() ? defaultLength(m_type) : m_length;
}

QString QZOVValidator::typeName(int type, unsigned length)
{
    // Indexed by type number, so the order must follow the VT_ constants. The null entries have no
    // name and give an empty string.
    static const char *const names[] = {
        nullptr, "CHAR*", nullptr, "CHAR", "CHAR(1)", "BYTE", "SHORT", "CHAR(2)", "FWORD", "F2DOT14",
        "USHORT", "UFWORD", "UINT24", "LONG", "CHAR(4)", "Fixed", "LONGDATETIME", "ULONG", "float", "void",
    };
    if (type == VT_RAW)
        return QStringLiteral("CHAR[%1]").arg(length);
    if (type < 0 || type > VT_DOUBLE || !names[type])
        return QString();
    return QLatin1String(names[type]);
}

// The limits are bit patterns: an unsigned 32-bit type reports highest as -1, meaning 0xFFFFFFFF.
// They must be compared as isIntInRange does, signed or unsigned by type.
void QZOVValidator::range(int &lowest, int &highest) const
{
    switch (m_type) {
    case VT_CHAR:
    case VT_CHAR1:
        lowest = -128;
        highest = 127;
        break;
    case VT_BYTE:
        lowest = 0;
        highest = 255;
        break;
    case VT_SHORT:
    case VT_CHAR2:
    case VT_FWORD:
    case VT_F2DOT14:
        lowest = -32768;
        highest = 32767;
        break;
    case VT_USHORT:
    case VT_UFWORD:
        lowest = 0;
        highest = 65535;
        break;
    case VT_UINT24:
        lowest = 0;
        highest = 0xFFFFFF;
        break;
    case VT_LONGDATETIME:
        // The whole field: fonts often hold dates before 1970 (0 is 1904), and
        // narrowing the range would rewrite them on the next save.
        lowest = 0;
        highest = -1;
        break;
    case VT_TEXT:
    case VT_RAW:
    case VT_FLOAT:
    case VT_DOUBLE:
        lowest = 0;
        highest = 0;
        break;
    default:
        // 32 bits, read signed or unsigned as the type is.
        lowest = isSigned() ? INT_MIN : 0;
        highest = isSigned() ? INT_MAX : -1;
        break;
    }
}

bool QZOVValidator::isSigned() const
{
    switch (m_type) {
    case VT_CHAR:
    case VT_CHAR1:
    case VT_SHORT:
    case VT_CHAR2:
    case VT_FWORD:
    case VT_F2DOT14:
    case VT_LONG:
    case VT_CHAR4:
    case VT_FIXED:
        return true;
    default:
        return false;
    }
}

bool QZOVValidator::isFloatType() const { return m_type == VT_FLOAT || m_type == VT_DOUBLE; }

bool QZOVValidator::isCodeType() const
{
    return m_type == VT_CHAR1 || m_type == VT_CHAR2 || m_type == VT_CHAR4;
}

bool QZOVValidator::isStringType() const { return m_type == VT_RAW || isCodeType(); }

bool QZOVValidator::isDateType() const { return m_type == VT_LONGDATETIME; }

bool QZOVValidator::isHexMode() const
{
    return displayOverride == 2 || (displayOverride == 0 && (m_mode & MODE_HEX));
}

bool QZOVValidator::isPairMode() const { return displayOverride == 0 && (m_mode & MODE_PAIR); }

// Several special modes may be set together, and each set one makes its own value special.
bool QZOVValidator::isSpecialValue(int v) const
{
    return ((m_mode & MODE_SPECIAL_ZERO) && v == 0) || ((m_mode & MODE_SPECIAL_MINUS1) && v == -1)
        || ((m_mode & MODE_SPECIAL_MAX) && v == INT_MAX);
}

bool QZOVValidator::isIntInRange(int v) const
{
    // Text, byte strings and floating values have no integer range.
    if (m_type == VT_TEXT || m_type == VT_RAW || isFloatType())
        return isSpecialValue(v);
    int lowest = 0, highest = 0;
    range(lowest, highest);
    bool inside;
    // For USHORT, -1 compares as 4294967295 and is outside 0 to 65535; for ULONG the highest limit
    // is that same pattern, so it is inside.
    if (isSigned())
        inside = lowest <= v && v <= highest;
    else
        inside = unsigned(lowest) <= unsigned(v) && unsigned(v) <= unsigned(highest);
    // A special value passes even outside the type's range, such as -1 in a USHORT field with
    // MODE_SPECIAL_MINUS1.
    return inside || isSpecialValue(v);
}

bool QZOVValidator::isDoubleInRange(double x) const
{
    if (m_type == VT_DOUBLE)
        return std::isfinite(x);
    // The narrowing test matters for large numbers: 1e39 is finite as a double but becomes
    // infinite as a float.
    if (m_type == VT_FLOAT)
        return std::isfinite(x) && std::isfinite(static_cast<float>(x));
    return false;
}

bool QZOVValidator::fitsLength(const QByteArray &bytes) const
{
    return uint64_t(bytes.size()) <= effectiveLength();
}

bool QZOVValidator::fitsLength(const char *bytes) const
{
    // A QByteArray built from a bare pointer ends at the first NUL, so bytes after it are not
    // counted.
    return fitsLength(QByteArray(bytes));
}

// Keeps a sign in front: "-0x1F" gives "-1F". The match is case-sensitive, so "0X1F" comes back
// unchanged.
QString QZOVValidator::stripHexPrefix(const QString &text)
{
    const qsizetype at = (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (QStringView(text).mid(at).startsWith(hexPrefix))
        return text.left(at) + text.mid(at + hexPrefix.size());
    return text;
}

QString QZOVValidator::addHexPrefix(const QString &text)
{
    const qsizetype at = (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) ? 1 : 0;
    return text.left(at) + hexPrefix + text.mid(at);
}

bool QZOVValidator::isSpecialText(const QString &text) const
{
    if (!(m_mode & MODE_SPECIAL_MASK))
        return false;
    // Any part of "none" counts, such as "no" or "on", so the word is already recognised while it
    // is being typed. Empty text counts as well.
    return text.isEmpty() || specialText.contains(text);
}

int QZOVValidator::specialTextToValue(const QString &text, bool *ok) const
{
    const bool special = isSpecialText(text);
    if (ok)
        *ok = special;
    // With several special modes set, text resolves in a fixed order: zero, then -1, then INT_MAX.
    // Text that is not special also gives 0, and only ok tells the two apart.
    if (!special || (m_mode & MODE_SPECIAL_ZERO))
        return 0;
    return (m_mode & MODE_SPECIAL_MINUS1) ? -1 : INT_MAX;
}

int QZOVValidator::pairTextToInt(const QString &text, bool *ok)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*([0-9]+);([0-9]+)\\s*")));
    const QRegularExpressionMatch m = pattern.match(text);
    // ok tells whether the text has the form of a pair; the size of the numbers does not affect
    // it.
    if (ok)
        *ok = m.hasMatch();
    if (!m.hasMatch())
        return 0;
    // Any number past 65535 makes the pair 0, however long its digits run.
    auto read = [](QStringView digits) {
        uint32_t v = 0;
        for (QChar c : digits) {
            // Checking after each digit stops the sum long before 32 bits could wrap.
            v = v * 10 + uint32_t(c.unicode() - '0');
            if (v > 0xFFFF)
                return uint32_t(0x10000);
        }
        return v;
    };
    const uint32_t hi = read(m.capturedView(1));
    const uint32_t lo = read(m.capturedView(2));
    int32_t out = 0;
    ttMakeUInt16Pair(&hi, &lo, &out);
    return out;
}

// The high half comes first: 65538 is 0x00010002 and prints as "1;2".
QString QZOVValidator::intToPairText(int v)
{
    const uint32_t u = uint32_t(v);
    return QStringLiteral("%1;%2").arg(u >> 16).arg(u & 0xFFFF);
}

// Decides whether textToInt reads a number or goes by characters or a date. Codes and dates accept
// both, so there the text itself decides: in a CHAR(4) field, unquoted abcd is the hexadecimal
// number 0xABCD, while 'abcd' in quotes is four characters.
bool QZOVValidator::isNumericText(const QString &text) const
{
    switch (m_type) {
    case VT_TEXT:
    case VT_RAW:
    case VT_FLOAT:
    case VT_DOUBLE:
        return false;
    case VT_CHAR1:
    case VT_CHAR2:
    case VT_CHAR4:
    case VT_LONGDATETIME: {
        // rawToText relies on this case: it passes an empty string to learn whether a code is to
        // be shown as a number.
        if (text.isEmpty())
            return isHexMode();
        int64_t v = 0;
        bool pair = false;
        if (parseInt32(text, 0, &v) || parseInt32(stripHexPrefix(text), 16, &v))
            return true;
        pairTextToInt(text, &pair);
        return pair || isSpecialText(text);
    }
    default:
        // The remaining integer types count as numeric even for unreadable text, so validate goes
        // on to the integer pattern and fixup to the integer clean-up.
        return true;
    }
}

// One unprintable byte is enough to make intToText show the whole code as a number.
bool QZOVValidator::isPrintableCode(int v) const
{
    const int count = m_type == VT_CHAR1 ? 1 : m_type == VT_CHAR2 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        if (!isPrintableLatin1((uint32_t(v) >> (8 * i)) & 0xFF))
            return false;
    }
    return true;
}

int QZOVValidator::codeFromText(const QByteArray &bytes) const
{
    if (bytes.isEmpty())
        return 0;
    if (m_type == VT_CHAR1)
        return int8_t(bytes[0]);
    // Packed by hand: the bytes may hold NULs, which the C-string helpers stop at.
    const int count = m_type == VT_CHAR2 ? 2 : 4;
    uint32_t v = 0;
    // Short text is padded with spaces and bytes past the count are ignored: "ab" as CHAR(4) gives
    // 0x61622020. Empty text was answered with 0 above, not with four spaces.
    for (int i = 0; i < count; ++i)
        v = (v << 8) | uint8_t(i < bytes.size() ? bytes[i] : ' ');
    return count == 2 ? int(int16_t(v)) : bitPattern(v);
}

// Takes at most one quote from each end, each independent of the other, so text whose closing
// quote is not typed yet still loses the opening one.
QString QZOVValidator::unquoteText(const QString &text)
{
    QString s = text;
    if (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    return s;
}

QString QZOVValidator::stringToText(const QByteArray &bytes) const
{
    const qsizetype n = qsizetype(effectiveLength());
    // Pads with spaces or cuts to exactly the effective length: "ab" at length 4 becomes 'ab  '.
    return quoted(QString::fromLatin1(bytes).leftJustified(n, QLatin1Char(' '), true));
}

// ok is written without a null test, so callers must pass a valid pointer, as textToInt does.
int QZOVValidator::dateTextToInt(const QString &text, bool *ok) const
{
    const QDateTime dt = QLocale::c().toDateTime(text, dateFormat());
    if (!dt.isValid()) {
        *ok = false;
        return 0;
    }
    // Seconds since 1904; dates the 32 bits cannot hold fail rather than wrap.
    const qint64 secs = dt.toSecsSinceEpoch() + qint64(kSecondsFrom1904To1970);
    *ok = secs >= 0 && secs <= 0xFFFFFFFFll;
    return *ok ? bitPattern(uint32_t(secs)) : 0;
}

QString QZOVValidator::dateText(int v) const
{
    // The cast to unsigned comes before widening because dates from early 1972 on have the top bit
    // set and arrive as negative ints. Both date directions work in local time.
    const qint64 secs = qint64(uint32_t(v)) - qint64(kSecondsFrom1904To1970);
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(secs), dateFormat());
}

int QZOVValidator::textToInt(const QString &text, bool *ok) const
{
    bool good = false;
    int result = 0;
    // The readings are tried in a fixed order and the first that succeeds wins: decimal,
    // hexadecimal, floating, pair, special text. Thus "10" is ten, "0x10" is 16, and "1e5" is the
    // hexadecimal number 485, because the floating reading comes later. A leading zero does not
    // mean octal here: "010" is ten.
    if (isNumericText(text)) {
        int64_t v = 0;
        bool parsed = parseInt32(text, 10, &v);
        if (parsed) {
            // A whole number typed for a fixed-point field means its real value.
            if (m_type == VT_FIXED)
                v = ttDoubleToFixed(double(v));
            else if (m_type == VT_F2DOT14)
                v = ttDoubleToF2Dot14(double(int16_t(v)));
        }
        // Hexadecimal text is taken as the raw bits, without fixed-point scaling: "0x8000" in a
        // Fixed field gives 32768.
        if (!parsed)
            parsed = parseInt32(stripHexPrefix(text), 16, &v);
        if (!parsed) {
            bool fok = false;
            const double x = text.toDouble(&fok);
            if (fok && std::isfinite(x)) {
                if (m_type == VT_FIXED) {
                    v = ttDoubleToFixed(x);
                    parsed = true;
                } else if (m_type == VT_F2DOT14) {
                    v = ttDoubleToF2Dot14(x);
                    parsed = true;
                } else {
                    // Outside 32 bits there is nothing sound to round to.
                    const double r = std::floor(x + 0.5);
                    // The bounds cover the signed and the unsigned 32-bit range together. Halves
                    // round upwards: "2.5" gives 3 and "-2.5" gives -2.
                    if (r >= double(INT32_MIN) && r <= double(UINT32_MAX)) {
                        v = int64_t(r);
                        parsed = true;
                    }
                }
            }
        }
        if (!parsed) {
            const int pair = pairTextToInt(text, &parsed);
            if (parsed)
                v = uint32_t(pair);
        }
        if (parsed) {
            result = bitPattern(v);
            good = true;
            // In a narrow signed type the unsigned spelling of a bit pattern is folded to its
            // signed value: "0xFFFF" in a SHORT field gives -1 and "40000" gives -25536. A number
            // wider than the field, such as 70000, is kept as it is, so that isIntInRange can
            // refuse it.
            if (isSigned()) {
                const int width = valueTypeSize(m_type);
                if (width == 1 && result >= 0 && result <= 0xFF)
                    result = int8_t(result);
                else if (width == 2 && result >= 0 && result <= 0xFFFF)
                    result = int16_t(result);
            } else if (text.contains(QLatin1Char('-'))) {
                // Without this, "-1" in a ULONG field would pass as 4294967295.
                result = 0;
                good = false;
            }
        } else {
            result = specialTextToValue(text, &good);
        }
    } else if (isCodeType()) {
        // Text that is no number always yields a code here; its length is judged by validate, not
        // at this point.
        result = codeFromText(textToRaw(text));
        good = true;
    } else if (isDateType()) {
        result = dateTextToInt(text, &good);
    }
    if (ok)
        *ok = good;
    return result;
}

double QZOVValidator::textToDouble(const QString &text, bool *ok) const
{
    bool good = false;
    double x = 0.0;
    if (isFloatType()) {
        x = text.toDouble(&good);
        if (!good)
            x = 0.0;
    }
    if (ok)
        *ok = good;
    return x;
}

// Keeps the stored value when the text is unreadable or shows the same digits. A float field of
// length 0 shows 0.123456789 as 0.123457; reading that back formats to the same text, so the
// stored value is returned with all its digits.
double QZOVValidator::textToDoubleDefault(const QString &text, double stored, bool *ok) const
{
    bool good = false;
    const double x = textToDouble(text, &good);
    if (ok)
        *ok = good;
    // A value shown with fewer digits than it holds survives an untouched edit.
    if (!good || doubleToText(x) == doubleToText(stored))
        return stored;
    return x;
}

QByteArray QZOVValidator::textToRaw(const QString &text, bool *ok) const
{
    if (ok)
        *ok = true;
    return unquoteText(text).toLatin1();
}

QString QZOVValidator::intToText(int v) const
{
    // The special text takes precedence over every other form, hexadecimal and pair included.
    if (isSpecialValue(v))
        return specialText;
    const uint32_t u = uint32_t(v);
    if (isHexMode()) {
        int digits = 8;
        uint32_t mask = 0xFFFFFFFFu;
        // The mask drops the sign extension: -1 in a SHORT field shows as 0xffff, not 0xffffffff.
        // Types without an integer width keep eight digits.
        switch (valueTypeSize(m_type)) {
        case 1:
            digits = 2;
            mask = 0xFF;
            break;
        case 2:
            digits = 4;
            mask = 0xFFFF;
            break;
        case 3:
            digits = 6;
            mask = 0xFFFFFF;
            break;
        default:
            break;
        }
        return hexPrefix + QStringLiteral("%1").arg(u & mask, digits, 16, QLatin1Char('0'));
    }
    if (isPairMode())
        return intToPairText(v);
    switch (m_type) {
    case VT_CHAR:
        return QString::number(int8_t(v));
    case VT_CHAR1:
        // The quotes make isNumericText treat the result as characters when it is read back. An
        // unprintable code appears as a bare number and is read back as one: 65 shows as 'A', 10
        // as 10.
        if (isPrintableCode(v))
            return quoted(QString(QChar(ushort(u & 0xFF))));
        return QString::number(int8_t(v));
    case VT_BYTE:
        return QString::number(u & 0xFF);
    case VT_SHORT:
    case VT_FWORD:
        return QString::number(int16_t(v));
    case VT_CHAR2:
        if (isPrintableCode(v)) {
            char buf[3];
            return quoted(QString::fromLatin1(SfntCodeToString(uint16_t(u), buf), 2));
        }
        return QString::number(int16_t(v));
    case VT_F2DOT14:
        // Six decimals keep neighbouring values apart, as the step is 1/16384, about 0.000061.
        return QString::number(ttF2Dot14ToDouble(v), 'f', 6);
    case VT_USHORT:
    case VT_UFWORD:
        return QString::number(u & 0xFFFF);
    case VT_UINT24:
        return QString::number(u & 0xFFFFFF);
    case VT_CHAR4:
        if (isPrintableCode(v)) {
            char buf[5];
            return quoted(QString::fromLatin1(SfntTagToString(u, buf), 4));
        }
        return QString::number(v);
    case VT_FIXED:
        return QString::number(ttFixedToDouble(v), 'f', 3);
    case VT_LONGDATETIME:
        return dateText(v);
    case VT_ULONG:
        return QString::number(u);
    case VT_FLOAT:
    case VT_DOUBLE:
        return doubleToText(double(v));
    default:
        return QString::number(v);
    }
}

// For floating types m_length selects the format: 0 gives 10 significant digits for VT_DOUBLE and
// 6 for VT_FLOAT, 1 to 100 is a number of decimals, 999 means no decimals, and other values above
// 100 mean m_length - 100 significant digits. So 2.5 shows as 2.500 with length 3, and length 112
// allows 12 significant digits.
QString QZOVValidator::doubleToText(double x) const
{
    if (!isFloatType() || m_length == 999)
        return QString::number(x, 'f', 0);
    if (m_length == 0)
        return QString::number(x, 'g', m_type == VT_DOUBLE ? 10 : 6);
    if (m_length <= 100)
        return QString::number(x, 'f', int(m_length));
    return QString::number(x, 'g', int(qMin(m_length - 100, kMaxDigits)));
}

QString QZOVValidator::rawToText(const QByteArray &bytes) const
{
    // The same four bytes of a CHAR(4) show as 0x61626364 in hexadecimal display and as 'abcd'
    // otherwise.
    if (isNumericText(QString()))
        return intToText(codeFromText(bytes));
    return stringToText(bytes);
}

// Runs text through its value and back, giving the spelling the validator itself would write: "1F"
// in a USHORT field in hexadecimal mode becomes "0x001f". Unreadable numbers and dates turn into
// the text for 0.
QString QZOVValidator::normalizeText(const QString &text) const
{
    bool ok = false;
    if (isNumericText(text) || isCodeType() || isDateType()) {
        const int v = textToInt(text, &ok);
        return intToText(ok ? v : 0);
    }
    if (isFloatType()) {
        const double x = textToDouble(text, &ok);
        return doubleToText(ok ? x : 0.0);
    }
    if (isStringType())
        return rawToText(textToRaw(text));
    return text;
}

bool QZOVValidator::matchesIntPattern(const QString &text) const
{
    // tail closes the group that each pattern opens before the prefix, then adds the pair form.
    // Every part is optional so that beginnings such as "0x" or "12;" match while typing goes on.
    const QString tail = QStringLiteral("[0-9a-fA-F]*)|([0-9]*;[0-9]*)");
    static const QRegularExpression signedPattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([+\\-]?[0-9]*\\.?[0-9]*)|([+\\-]?") + hexPrefix + tail));
    static const QRegularExpression unsignedPattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\+?[0-9]*\\.?[0-9]*)|(\\+?") + hexPrefix + tail));
    const QRegularExpression &pattern = isSigned() ? signedPattern : unsignedPattern;
    return pattern.match(text).hasMatch() || isSpecialText(text);
}

bool QZOVValidator::matchesFloatPattern(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[+\\-]?[0-9]*\\.?[0-9]*[eE]?[+\\-]?[0-9]*")));
    return pattern.match(text).hasMatch();
}

QString QZOVValidator::fixupInt(const QString &text) const
{
    static const QRegularExpression signedJunk(QStringLiteral("[^0-9a-fA-F\\.+\\-;]"));
    static const QRegularExpression unsignedJunk(QStringLiteral("[^0-9a-fA-F\\.+;]"));
    // The prefix comes off before the clean-up, which would otherwise remove its x as junk:
    // "0x1G2" becomes "12" and then "0x12".
    QString s = stripHexPrefix(text);
    const bool hadPrefix = s.size() != text.size();
    s.remove(isSigned() ? signedJunk : unsignedJunk);
    return hadPrefix ? addHexPrefix(s) : s;
}

QString QZOVValidator::fixupFloat(const QString &text)
{
    static const QRegularExpression junk(QStringLiteral("[^eE0-9\\.+\\-]"));
    QString s = text;
    return s.remove(junk);
}

QString QZOVValidator::fixupString(const QString &text) const
{
    // Unquoting first keeps the quotes out of the count: 'abcdef' at length 4 becomes 'abcd'.
    return quoted(unquoteText(text).left(qsizetype(effectiveLength())));
}

QValidator::State QZOVValidator::validate(QString &input, int &) const
{
    bool ok = false;
    if (isNumericText(input)) {
        const int v = textToInt(input, &ok);
        // Out of range is Intermediate, not Invalid, because further editing may still correct it.
        // In a BYTE field "300" can stay while it is edited, whereas "12g" is Invalid.
        if (ok)
            return isIntInRange(v) ? Acceptable : Intermediate;
        return matchesIntPattern(input) ? Intermediate : Invalid;
    }
    if (isFloatType()) {
        const double x = textToDouble(input, &ok);
        if (ok)
            return isDoubleInRange(x) ? Acceptable : Intermediate;
        return matchesFloatPattern(input) ? Intermediate : Invalid;
    }
    if (isStringType())
        return uint64_t(textToRaw(input).size()) > effectiveLength() ? Intermediate : Acceptable;
    if (isDateType()) {
        // A well-formed date that LONGDATETIME cannot hold is not finished either.
        textToInt(input, &ok);
        return ok ? Acceptable : Intermediate;
    }
    return Acceptable;
}

// Cleans the spelling only, so the result may still be out of range and has to be validated again.
void QZOVValidator::fixup(QString &input) const
{
    if (isNumericText(input)) {
        // Special texts are left alone: they are not digits to be cleaned.
        if (!isSpecialText(input))
            input = fixupInt(input);
        return;
    }
    if (isFloatType()) {
        input = fixupFloat(input);
        return;
    }
    if (isStringType()) {
        input = fixupString(input);
        return;
    }
    if (isDateType()) {
        const QDateTime dt = QLocale::c().toDateTime(input, dateFormat());
        if (dt.isValid())
            input = QLocale::c().toString(dt, dateFormat());
    }
}

// The ranges rest on the same numbering as the table in typeName. LONGDATETIME, number 16, counts
// as 4 bytes, and types without an integer width give -1.
int valueTypeSize(int type)
{
    if (type >= 3 && type <= 5)
        return 1;
    if (type >= 6 && type <= 11)
        return 2;
    if (type == 12)
        return 3;
    if (type >= 13 && type <= 17)
        return 4;
    return -1;
}

// Picks the plain integer type for a width: 2 bytes unsigned gives 10, which typeName calls
// USHORT. A signed 3-byte value has no type of its own and gives 0, as does any other width.
int valueTypeFor(int width, bool isSigned)
{
    switch (width) {
    case 1:
        return isSigned ? 3 : 5;
    case 2:
        return isSigned ? 6 : 10;
    case 3:
        return isSigned ? 0 : 12;
    case 4:
        return isSigned ? 13 : 17;
    default:
        return 0;
    }
}
