/*
 * Builds, splits and compares node paths, in which slashes separate components and a "#"
 * introduces an item index. The functions keep no state: those returning QByteArray give a new
 * text, while those returning const char * point into the caller's path or buffer. An absent index
 * is reported as -1. The comparisons differ in what they ignore: the last index, every index, or
 * nothing, and some work on plain text rather than whole components.
 */
#include "nodepath.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// A null or empty name leaves the path as it is. An empty path gains a leading slash, so "" and
// "a" give "/a".
QByteArray nodePathAppend(const QByteArray &path, const char *name)
{
    QByteArray out = path;
    if (name && *name) {
        out += '/';
        out += name;
    }
    return out;
}

// The new text is copied before the old one is released, so text may point into path itself.
void nodePathAssign(QByteArray &path, const char *text)
{
    if (text)
        path = QByteArray(text);
    else
        path.clear();
}

// Position of a trailing "#digits" of the last component, or -1.
static qsizetype trailingIndexPos(const QByteArray &path)
{
    qsizetype i = path.size();
    while (i > 0 && isdigit((unsigned char)path[i - 1]))
        --i;
    // At least one digit must have been skipped, so a bare "#" at the end is not an index.
    if (i < path.size() && i > 0 && path[i - 1] == '#')
        return i - 1;
    return -1;
}

// An index already at the end is replaced, not added to: "a/List#3" with 5 becomes "a/List#5".
QByteArray nodePathAppendIndex(const QByteArray &path, unsigned index)
{
    qsizetype pos = trailingIndexPos(path);
    QByteArray out = pos >= 0 ? path.left(pos) : path;
    out += '#';
    out += QByteArray::number(index);
    return out;
}

// Reads "#%u" at p; returns -1 when there is none or it does not read.
static int readIndex(const char *p)
{
    if (*p != '#')
        return -1;
    unsigned v = 0;
    // sscanf would also accept blanks or a sign before the number, so the first character must be
    // a digit as well.
    if (sscanf(p + 1, "%u", &v) != 1 || !isdigit((unsigned char)p[1]))
        return -1;
    return int(v);
}

// Takes one component off the front and returns the start of the next, or null after the last, so
// it can be called in a loop. "/List#3/x" gives the name "List", index 3 and a pointer to "x".
const char *nodePathParseIndex(const char *path, QByteArray &name, int *index)
{
    name.clear();
    if (index)
        *index = -1;
    if (!path)
        return nullptr;
    if (*path == '/')
        ++path;
    const char *end = strchr(path, '/');
    qsizetype len = end ? end - path : qsizetype(strlen(path));
    const char *hash = static_cast<const char *>(memchr(path, '#', size_t(len)));
    if (hash) {
        name = QByteArray(path, hash - path);
        if (index)
            *index = readIndex(hash);
    } else {
        name = QByteArray(path, len);
    }
    return end ? end + 1 : nullptr;
}

const char *nodePathMatchName(const char *name, const char *path, int *index)
{
    if (index)
        *index = -1;
    if (!name || !path)
        return nullptr;
    const char *p = path;
    while (*name && *p == *name) {
        ++p;
        ++name;
    }
    // The index is skipped up to the next slash even when it does not read as a number. For "List"
    // against "List#3/x" the result points to "x".
    if (*p == '#') {
        if (index)
            *index = readIndex(p);
        while (*p && *p != '/')
            ++p;
    }
    if (*p == '/')
        ++p;
    return p;
}

// By default the parent loses its own index: "/a/List#3/x" gives "/a/List", or "/a/List#3" with
// keepIndex. The parent of "/a" is an empty text.
QByteArray nodePathParent(const QByteArray &path, bool keepIndex)
{
    qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArray();
    QByteArray out = path.left(slash);
    if (!keepIndex)
        out = nodePathStripIndex(out);
    return out;
}

// The result points into buffer and holds only until buffer changes. Null means that path has no
// slash, whereas "/a" gives an empty string.
const char *nodePathParentText(const QByteArray &path, QByteArray &buffer, bool keepIndex)
{
    if (path.indexOf('/') < 0)
        return nullptr;
    buffer = nodePathParent(path, keepIndex);
    return buffer.constData();
}

QByteArray nodePathIndexedChild(const char *name, unsigned index, const char *child)
{
    QByteArray out(name ? name : "");
    out += '#';
    out += QByteArray::number(index);
    out += '/';
    out += child ? child : "";
    return out;
}

QByteArray nodePathLastName(const QByteArray &path)
{
    qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QByteArray nodePathStripIndex(const QByteArray &path)
{
    qsizetype hash = path.lastIndexOf('#');
    qsizetype slash = path.lastIndexOf('/');
    // The "#" must come after the last slash; an index on an earlier component, as in "a#1/b",
    // stays.
    if (hash >= 0 && hash > slash)
        return path.left(hash);
    return path;
}

// Length of the text up to a trailing "#..." of the last component.
static size_t lengthWithoutLastIndex(const char *p)
{
    size_t n = strlen(p);
    const char *hash = strrchr(p, '#');
    const char *slash = strrchr(p, '/');
    if (hash && (!slash || hash > slash))
        return size_t(hash - p);
    return n;
}

// Only the last index is ignored: "a/List#1" and "a/List#2" are the same node, "a#1/x" and "a#2/x"
// are not. Two nulls count as equal.
bool nodePathSameNode(const char *a, const char *b)
{
    if (!a || !b)
        return !a && !b;
    size_t la = lengthWithoutLastIndex(a), lb = lengthWithoutLastIndex(b);
    return la == lb && memcmp(a, b, la) == 0;
}

bool nodePathEqualIgnoringIndices(const char *a, const char *b)
{
    if (!a || !b)
        return !a && !b;
    for (;;) {
        // Skips an index in any component, stopping at the slash or the end, so "a#1/x" equals
        // "a/x".
        while (*a == '#')
            while (*a && *a != '/')
                ++a;
        while (*b == '#')
            while (*b && *b != '/')
                ++b;
        if (*a != *b)
            return false;
        if (!*a)
            return true;
        ++a;
        ++b;
    }
}

QByteArray nodePathFontRelative(const QByteArray &path)
{
    static const char member[] = "/TTC/OTF";
    const qsizetype n = qsizetype(sizeof member - 1);
    if (!path.startsWith(member))
        return path;
    qsizetype end = n;
    while (end < path.size() && isdigit(static_cast<unsigned char>(path[end])))
        ++end;
    // Digits must follow and must end the component. "/TTC/OTF12/head" becomes "/OTF/head", while
    // "/TTC/OTFx" is returned unchanged.
    if (end == n || (end < path.size() && path[end] != '/'))
        return path;
    return QByteArray("/OTF") + path.mid(end);
}

// A plain text prefix, not a whole component: "/a/b" is a prefix of "/a/bc". An empty prefix
// matches nothing.
bool nodePathStartsWith(const char *prefix, const char *path)
{
    if (!prefix || !*prefix || !path)
        return false;
    return strncmp(path, prefix, strlen(prefix)) == 0;
}

bool nodePathRelated(const char *a, const char *b)
{
    if (!a || !b || !*a || !*b)
        return false;
    return nodePathStartsWith(a, b) || nodePathStartsWith(b, a);
}

// For k of 0 and up, components count from the end; below 0 they count from the start, where a
// leading slash has an empty component before it. In "/a#1/b#2", 0 gives 2, while both 1 and -2
// give 1.
int nodePathIndex(const char *path, int k)
{
    if (!path)
        return -1;
    const char *hash = nullptr;
    if (k >= 0) {
        int count = k;
        for (const char *p = path + strlen(path); p > path;) {
            --p;
            if (*p == '/') {
                if (--count < 0)
                    break;
            } else if (*p == '#' && count == 0) {
                hash = p;
                break;
            }
        }
    } else {
        int count = k;
        for (const char *p = path; *p; ++p) {
            if (*p == '/') {
                if (++count > -1)
                    break;
            } else if (*p == '#' && count == -1) {
                hash = p;
                break;
            }
        }
    }
    if (!hash || !isdigit((unsigned char)hash[1]))
        return -1;
    long v = strtol(hash + 1, nullptr, 10);
    return int(v);
}

bool nodePathIsAtOrBelow(const char *ancestor, const char *path)
{
    if (!ancestor || !path || !*ancestor)
        return false;
    size_t n = strlen(ancestor);
    // A trailing "/" of the ancestor (the root) already ends a component.
    if (n > 1 && ancestor[n - 1] == '/')
        --n;
    if (strncmp(path, ancestor, n) != 0)
        return false;
    // The first n characters matched, so path[n] is at worst the terminator. The last test lets
    // the root through, whose slash is itself part of the n characters.
    if (path[n] == 0 || path[n] == '/' || ancestor[n - 1] == '/')
        return true;
    // A list named without an index holds its items: "/a/List" is above
    // "/a/List#3/x", unless the ancestor names one item itself.
    if (path[n] == '#') {
        const char *slash = strrchr(ancestor, '/');
        const char *last = slash ? slash + 1 : ancestor;
        return !memchr(last, '#', size_t(ancestor + n - last));
    }
    return false;
}
