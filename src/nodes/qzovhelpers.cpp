/*
 * Collects independent helpers for glyph names, glyph text, file names, actions, signal
 * connections and plane geometry. The three glyph name parsers follow one convention: they return
 * 0 on failure and report success through the optional ok, so a genuine 0 can be told from a
 * failure only by ok.
 */
#include "qzovhelpers.h"

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The number after the prefix is read like scanf would read it, but a
// value that does not fit is a failure rather than a wrapped number.
uint glyphNameToUnicode(const QString &name, bool *ok)
{
    const QByteArray bytes = name.toLatin1();
    bool read = false;
    unsigned long long value = 0;
    if (bytes.startsWith("uni")) {
        const char *start = bytes.constData() + 3;
        char *end = nullptr;
        // strtoull stops at the first character that is no hex digit, so "uni0041.alt" gives 0x41.
        // If nothing was read, end equals start.
        value = strtoull(start, &end, 16);
        read = end != start && value <= 0xFFFFFFFFull;
    }
    if (ok)
        *ok = read;
    return read ? uint(value) : 0;
}

// Stricter than the other two parsers: the whole name must match, so "CID12.alt" fails. toUInt()
// rejects numbers above 4294967295.
uint glyphNameToCid(const QString &name, bool *ok)
{
    static const QRegularExpression cid(
        QRegularExpression::anchoredPattern(QStringLiteral("CID([0-9]+)")));
    const QRegularExpressionMatch m = cid.match(name);
    bool read = false;
    uint value = 0;
    if (m.hasMatch())
        value = m.captured(1).toUInt(&read, 10);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

int glyphNameToGid(const QString &name, bool *ok)
{
    const QByteArray bytes = name.toLatin1();
    bool read = false;
    long long value = 0;
    if (bytes.startsWith("GID")) {
        const char *start = bytes.constData() + 3;
        char *end = nullptr;
        // A sign is accepted and trailing text ignored, so "GID-5.alt" gives -5. The range is
        // tested on the wide value, before the cast to int.
        value = strtoll(start, &end, 10);
        read = end != start && value >= INT32_MIN && value <= INT32_MAX;
    }
    if (ok)
        *ok = read;
    return read ? int(value) : 0;
}

bool isValidGlyphName(const QString &name)
{
    static const QRegularExpression valid(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_.]*")));
    // ".notdef" needs its own test because the pattern allows no leading dot.
    return name == QLatin1String(".notdef") || valid.match(name).hasMatch();
}

// Returns 0 for a single character, 1 for a glyph name and 2 at the end, moving pos past what was
// read. With escapes, "A\(b.alt)" gives "A", then the name "b.alt" with pos 9, then 2.
int nextGlyphTextToken(const QString &text, int &pos, QString &token, bool escapes)
{
    if (pos < 0 || pos >= text.size()) {
        token.clear();
        pos = int(text.size());
        return 2;
    }
    if (escapes && text.at(pos) == QLatin1Char('\\')) {
        // A backslash that ends the text has nothing to escape: it stands for itself.
        if (pos + 1 >= text.size()) {
            token = text.mid(pos, 1);
            pos = int(text.size());
            return 0;
        }
        // If no bracketed name follows, the code falls through with pos on the escaped character,
        // which is returned as plain text; thus a doubled backslash gives one.
        ++pos;
        // Anchored at pos by the match option; "^" would mean the start of text.
        static const QRegularExpression glyphName(QStringLiteral("\\(([a-zA-Z0-9_.]+)\\)"));
        const QRegularExpressionMatch m = glyphName.match(
            text, pos, QRegularExpression::NormalMatch,
            QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch()) {
            token = m.captured(1);
            pos = int(m.capturedEnd(0));
            return 1;
        }
    }
    token = text.mid(pos, 1);
    ++pos;
    return 0;
}

// Returns an empty string if the name is accepted, otherwise the message to show. The suffix
// starts at the first dot, so "a.b.otf" has the suffix "b.otf" and fails against "otf,ttf", while
// "My-Font.OTF" passes.
QString checkFileName(const QString &path, const char *extensions)
{
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype period = fileName.indexOf(QLatin1Char('.'));
    // With null extensions the whole name is tested, and since the character set has no dot, a
    // name with a suffix is rejected.
    const QString tested = extensions ? fileName.left(period) : fileName;

    static const QRegularExpression charset(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_+-]+")));
    if (!charset.match(tested).hasMatch())
        return QObject::tr("Invalid file name \"%1\", please keep to character set \"%2\".")
            .arg(fileName, QStringLiteral("A-Za-z0-9_-+"));

    const QString list = QString::fromLatin1(extensions);
    const QStringList entries = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return QString();
    const QString suffix = period < 0 ? QString() : fileName.mid(period + 1).toLower();
    for (const QString &entry : entries)
        if (entry.toLower() == suffix)
            return QString();
    return QObject::tr("Invalid file name \"%1\", please keep to extension set \"%2\".")
        .arg(fileName, list);
}

void setActionToolTip(QAction *action)
{
    if (!action)
        return;
    // Removes the mnemonic mark but keeps an escaped ampersand: "&Open" becomes "Open" and "A &&
    // B" becomes "A & B".
    static const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
    QString tip = action->text();
    tip.replace(mnemonic, QStringLiteral("\\1"));
    const QList<QKeySequence> shortcuts = action->shortcuts();
    for (int i = 0; i < shortcuts.size(); ++i) {
        if (i == 0)
            tip += QLatin1String(": ") + shortcuts.at(i).toString(QKeySequence::NativeText);
        else
            tip += QLatin1String("; ") + shortcuts.at(i).toString(QKeySequence::PortableText);
    }
    action->setToolTip(tip);
}

bool toggleConnection(QObject *sender, const char *signal, QObject *receiver,
                      const char *slot, bool enable)
{
    if (!sender || !signal || !receiver || !slot)
        return false;
    // A unique connection is refused if it already exists, so false can also mean that nothing had
    // to be changed.
    if (enable)
        return bool(QObject::connect(sender, signal, receiver, slot, Qt::UniqueConnection));
    return QObject::disconnect(sender, signal, receiver, slot);
}

// Keeps the larger component and zeroes the other, in p itself: (3, -5) becomes (0, -5). On a tie
// x stays, so (4, 4) becomes (4, 0).
QPointF normalizeSizeAxes(QPointF &p)
{
    if (std::fabs(p.y()) > std::fabs(p.x()))
        p.setX(0);
    else
        p.setY(0);
    return p;
}

static bool snapTo(double &v, double target)
{
    if (v != target && std::fabs(v - target) < 1e-11) {
        v = target;
        return true;
    }
    return false;
}

bool snapTransform(QTransform &t)
{
    double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22();
    double dx = t.dx(), dy = t.dy();
    bool changed = snapTo(m11, 1);
    // The non-short-circuit |= matters: with || the remaining entries would be left unsnapped
    // after the first hit.
    changed |= snapTo(m22, 1);
    changed |= snapTo(m12, 0);
    changed |= snapTo(m21, 0);
    changed |= snapTo(dx, 0);
    changed |= snapTo(dy, 0);
    if (changed)
        t.setMatrix(m11, m12, 0, m21, m22, 0, dx, dy, 1);
    return changed;
}

bool transformScaleShift(const QTransform &t, double &xScale, double &yScale,
                         double &xShift, double &yShift)
{
    xScale = yScale = 1;
    xShift = yShift = 0;
    // The zero test is exact, so a rounding residue of 1e-12 fails it; snapTransform() removes
    // such residues.
    if (t.m12() != 0 || t.m21() != 0)
        return false;
    xScale = t.m11();
    yScale = t.m22();
    xShift = t.dx();
    yShift = t.dy();
    return true;
}

bool transformIsShift(const QTransform &t, double &xShift, double &yShift)
{
    double xScale, yScale;
    if (transformScaleShift(t, xScale, yScale, xShift, yShift)
        && std::fabs(xScale - 1) < 1e-8 && std::fabs(yScale - 1) < 1e-8)
        return true;
    // Resets the shifts, because transformScaleShift() has already filled them in when only the
    // scale test failed.
    xShift = yShift = 0;
    return false;
}

bool transformRotation(const QTransform &t, double &angle, double &centreX,
                       double &centreY)
{
    angle = centreX = centreY = 0;
    const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22();
    // A rotation has m12 = -m21, m11 = m22 and a first column of length 1. The negated form also
    // rejects NaN entries.
    if (!(std::fabs(m12 + m21) < 0.00001 && std::fabs(m11 - m22) < 0.00001
          && std::fabs(std::sqrt(m11 * m11 + m21 * m21) - 1) < 0.00001))
        return false;
    angle = std::atan2(m12, m11);
    const double oneMinusCos = 1 - std::cos(angle);
    // A near-zero angle has no usable fixed point and would divide by almost 0, so the centre
    // stays (0, 0). Otherwise the centre is the point the transform maps to itself: 90 degrees
    // with dx 2 and dy 0 gives k = 1 and centre (1, 1).
    if (oneMinusCos >= 0.00001) {
        const double k = std::sin(angle) / oneMinusCos;
        centreX = (t.dx() - t.dy() * k) / 2;
        centreY = (t.dx() * k + t.dy()) / 2;
    }
    return true;
}

// Sums the cross products of neighbouring points, which is twice the signed area, and returns its
// sign bit. (0,0), (1,0), (1,1) sums to 1 and gives 0; the reverse order gives 1. The sign holds
// while twice the area fits a signed 32-bit number.
int polygonOrientation(const QPolygon &polygon)
{
    // Unsigned arithmetic gives the 32-bit wrap-around without overflow.
    uint32_t sum = 0;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPoint &a = polygon.at(i);
        const QPoint &b = polygon.at(i + 1 < n ? i + 1 : 0);
        sum += uint32_t(a.x()) * uint32_t(b.y()) - uint32_t(b.x()) * uint32_t(a.y());
    }
    return int(sum >> 31);
}

QString &appendLine(QString &text, const QByteArray &line)
{
    // The break goes in only if there is text already, so an empty first line leaves no trace:
    // appending "" and then "a" gives "a".
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += QString::fromLatin1(line);
    return text;
}

QString &appendLine(QString &text, const char *line)
{
    return appendLine(text, QByteArray(line));
}
