#pragma once
// Rows of the dictionary's fixed tables and the one way a table takes a
// text: it owns every text, and a later entry under a key replaces the earlier.
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <cstdint>

struct TextRow {
    const char *key;
    const char *text;
};

struct IntRow {
    int32_t key;
    const char *text;
};

template <class Key>
void putDictText(QHash<Key, QString *> &table, const Key &key, const QString &text)
{
    QString *&slot = table[key];
    delete slot;
    slot = new QString(text);
}

// Plain texts: UTF-8 literals, never translated.
template <size_t N>
void putPlainRows(QHash<QString, QString *> &table, const TextRow (&rows)[N])
{
    table.reserve(int(N));
    for (const TextRow &row : rows)
        putDictText(table, QString::fromLatin1(row.key), QString::fromUtf8(row.text));
}

template <size_t N>
void putPlainRows(QHash<int32_t, QString *> &table, const IntRow (&rows)[N])
{
    table.reserve(int(N));
    for (const IntRow &row : rows)
        putDictText(table, row.key, QString::fromUtf8(row.text));
}

// A pattern searched in node paths, with the longest text that every match
// must contain tried first: most paths are turned away without running the
// expression, which a walk over every node notices.
class PathPattern
{
public:
    explicit PathPattern(const char *pattern);
    bool matches(const QString &path, QRegularExpressionMatch *match = nullptr) const;
    bool captures() const { return m_expression.captureCount() > 0; }

private:
    QRegularExpression m_expression;
    QString m_required;
};

// Which of a row of patterns a path matches first, remembered by the path's
// shape (every item index "#n" read as "#0"): the patterns test indices by
// form only, so all paths of one shape get one answer, and a walk over
// thousands of list items runs the expressions once per shape.
class PathShapeMemo
{
public:
    template <class Compute>
    int lookup(const QString &path, Compute compute)
    {
        const QString shape = shapeOf(path);
        const auto it = m_cases.constFind(shape);
        if (it != m_cases.constEnd())
            return it.value();
        const int which = compute(shape);
        // Shapes follow the tree's structure; the bound only guards memory.
        if (m_cases.size() > 65536)
            m_cases.clear();
        m_cases.insert(shape, which);
        return which;
    }

private:
    static QString shapeOf(const QString &path);
    QHash<QString, int> m_cases;
};
