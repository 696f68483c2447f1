#include "qzovffotfnodedicttables.h"

namespace {

bool quantifier(char c)
{
    return c == '*' || c == '+' || c == '?' || c == '{';
}

// The longest run of plain characters outside groups and classes that no
// quantifier makes optional; none when an alternative at the top level
// could match without it.
QString requiredText(const char *pattern)
{
    std::string best, run;
    int depth = 0;
    auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    for (const char *p = pattern; *p; ++p) {
        const char c = *p;
        if (c == '\\') {
            endRun();
            if (p[1])
                ++p;
        } else if (c == '[') {
            endRun();
            while (p[1] && p[1] != ']')
                ++p;
            if (p[1])
                ++p;
        } else if (c == '(') {
            endRun();
            ++depth;
        } else if (c == ')') {
            endRun();
            --depth;
        } else if (c == '|') {
            if (depth == 0)
                return QString();
            endRun();
        } else if (c == '^' || c == '$' || c == '.' || quantifier(c) || c == '}') {
            endRun();
        } else if (depth == 0) {
            if (quantifier(p[1]))
                endRun();
            else
                run += c;
        }
    }
    endRun();
    return QString::fromLatin1(best.c_str());
}

} // namespace

PathPattern::PathPattern(const char *pattern)
    : m_expression(QLatin1String(pattern)), m_required(requiredText(pattern))
{
}

bool PathPattern::matches(const QString &path, QRegularExpressionMatch *match) const
{
    if (!m_required.isEmpty() && !path.contains(m_required))
        return false;
    QRegularExpressionMatch m = m_expression.match(path);
    if (!m.hasMatch())
        return false;
    if (match)
        *match = m;
    return true;
}

namespace {

bool asciiDigit(QChar c)
{
    return unsigned(c.unicode()) - u'0' < 10u;
}

} // namespace

QString PathShapeMemo::shapeOf(const QString &path)
{
    // Several memos ask for the shape of the same path in a row.
    static QString lastPath;
    static QString lastShape;
    if (path == lastPath && !path.isEmpty())
        return lastShape;
    QString shape(path.size(), Qt::Uninitialized);
    QChar *out = shape.data();
    const QChar *in = path.constData();
    const QChar *end = in + path.size();
    while (in < end) {
        const QChar c = *in++;
        *out++ = c;
        if (c == u'#' && in < end && asciiDigit(*in)) {
            *out++ = u'0';
            while (in < end && asciiDigit(*in))
                ++in;
        }
    }
    shape.truncate(out - shape.constData());
    lastPath = path;
    lastShape = shape;
    return shape;
}
