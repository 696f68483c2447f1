#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffvalue.h"

#include <QFile>
#include <QTextStream>

#include <climits>

namespace {

bool isNameStart(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool isNameChar(uchar c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}

// Node names come from fonts too ("CFF ", tags with digits first); the
// element must still be a well-formed XML name. ':' is left out, since a
// namespace-aware reader would take it for an undeclared prefix.
QString xmlName(const QByteArray &name)
{
    QByteArray out;
    out.reserve(name.size() + 1);
    if (name.isEmpty() || !isNameStart(uchar(name[0])))
        out += '_';
    for (char ch : name)
        out += isNameChar(uchar(ch)) ? ch : '_';
    return QString::fromLatin1(out);
}

// Characters XML 1.0 cannot carry at all, not even as references.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

QString xmlEscape(const QString &text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        char32_t c = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += ch;
            out += text[++i];
            continue;
        }
        switch (c) {
        case '<': out += QLatin1String("&lt;"); continue;
        case '>': out += QLatin1String("&gt;"); continue;
        case '&': out += QLatin1String("&amp;"); continue;
        case '"': out += QLatin1String("&quot;"); continue;
        case '\'': out += QLatin1String("&apos;"); continue;
        // A reader turns a bare CR into LF, and in attributes every blank into a space.
        case '\r': out += QLatin1String("&#13;"); continue;
        case '\n':
            if (attribute) {
                out += QLatin1String("&#10;");
                continue;
            }
            break;
        case '\t':
            if (attribute) {
                out += QLatin1String("&#9;");
                continue;
            }
            break;
        default: break;
        }
        if (ch.isSurrogate() || !isXmlChar(c))
            out += QChar(QChar::ReplacementCharacter);
        else
            out += ch;
    }
    return out;
}

// The list name goes into a comment, which may hold neither "--" nor a
// character XML cannot carry.
QString commentText(const QByteArray &name)
{
    QByteArray out;
    out.reserve(name.size());
    for (char ch : name) {
        const uchar c = uchar(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F || (c == '-' && !out.isEmpty() && out.back() == '-'))
            out += '_';
        else
            out += ch;
    }
    return QString::fromLatin1(out);
}

QString indentOf(const QByteArray &path)
{
    return path == "/" ? QString() : QString(path.count('/'), QLatin1Char(' '));
}

} // namespace

void QZOVffNode::dumpXml(QTextStream &out, int itemLimit, const char *attrName, const char *attrValue)
{
    const QByteArray path = nodePath();
    const bool root = path == "/";
    const QString element = root ? QStringLiteral("ZOVFFL") : xmlName(name());
    const QString indent = indentOf(path);
    const QList<QZOVffNode *> children = childNodes(ChildrenLoad | ChildrenIfLoaded);

    if (root)
        out << "<?xml version=\"1.0\"?>\n";
    out << indent << '<' << element;
    if (attrName && attrValue)
        out << ' ' << xmlName(attrName) << "=\"" << xmlEscape(QString::fromLatin1(attrValue), true) << '"';
    out << ">\n";
    for (QZOVffNode *c : children)
        c->dumpXml(out, itemLimit);
    out << indent << "</" << element << ">\n";
}

void QZOVffValue::dumpXml(QTextStream &out, int, const char *, const char *)
{
    const QString element = xmlName(name());
    out << indentOf(nodePath()) << '<' << element << '>' << xmlEscape(text(), false) << "</" << element << ">\n";
}

void QZOVffList::dumpXml(QTextStream &out, int itemLimit, const char *, const char *)
{
    const int limit = itemLimit < 8 ? 8 : itemLimit;
    // Item indices go through selectItem(int); anything past INT_MAX cannot be reached.
    const qint64 n = qMin<qint64>(count(), INT_MAX);
    qint64 front = n;
    qint64 back = n;
    qint64 leftOut = 0;
    if (limit < n) {
        front = limit / 2;
        back = n - front;
        leftOut = n - 2 * front;
    }
    for (qint64 i = 0; i < front && selectItem(int(i)); ++i)
        QZOVffNode::dumpXml(out, itemLimit, "index", QByteArray::number(i).constData());
    if (leftOut > 0)
        out << "<!-- ...\n.\n.\n.\n"
            << QStringLiteral("... left out %1 out of %2 <%3> nodes ...").arg(leftOut).arg(n).arg(commentText(name()))
            << "\n.\n.\n.\n ...-->\n";
    // Runs one past the end on purpose, so that the list is left without a current item.
    for (qint64 i = back; i <= INT_MAX && selectItem(int(i)); ++i)
        QZOVffNode::dumpXml(out, itemLimit, "index", QByteArray::number(i).constData());
    if (hasCurrentItem())
        unselectItem();
}

void QZOVffNode::dumpText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream out(&file);
    out << tr("[NOTE] Don't know how to dump node \"%1\".").arg(QString::fromLatin1(nodePath()));
}
