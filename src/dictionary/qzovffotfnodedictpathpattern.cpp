/*
 * Matches element paths against patterns and reduces paths to shapes in which item indices no
 * longer differ. A pattern derives a literal text from its expression when it is built, and
 * matching looks for that text first, so that most of the work of a regular expression is spared
 * on paths that lack it.
 */
#include "qzovffotfnodedicttables.h"

#include <cstring>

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
    // For LookupList#[0-9]+/SubTable[#0-9]*$ the runs are LookupList# and /SubTable, and the
    // longer one wins.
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
            // The quantifier applies to this character alone, so the run ends before it.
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
    // An empty text means nothing could be derived, and the expression decides alone.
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

bool asciiDigit(char c)
{
    // Characters below '0' wrap to large unsigned values, so one comparison checks both ends.
    return unsigned(c) - '0' < 10u;
}

} // namespace

// LookupList#12/SubTable#3 becomes LookupList#0/SubTable#0. The two arrays must be distinct, as
// memcpy() allows no overlap.
void pathShape(const QByteArray &path, QByteArray &shape)
{
    // Into the caller's buffer, copying the runs between indices whole: a
    // walk asks for one shape per comment.
    shape.resize(path.size());
    char *out = shape.data();
    const char *in = path.constData();
    const char *end = in + path.size();
    while (in < end) {
        const char *mark = static_cast<const char *>(memchr(in, '#', size_t(end - in)));
        const char *stop = mark ? mark + 1 : end;
        memcpy(out, in, size_t(stop - in));
        out += stop - in;
        in = stop;
        if (mark && in < end && asciiDigit(*in)) {
            *out++ = '0';
            while (in < end && asciiDigit(*in))
                ++in;
        }
    }
    // A run of digits shrinks to one, so the result never outgrows the initial size.
    shape.truncate(out - shape.constData());
}
