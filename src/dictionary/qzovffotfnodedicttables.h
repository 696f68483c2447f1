#pragma once
// Rows of the dictionary's fixed tables and the one way a table takes a
// text: it owns every text, and a later entry under a key replaces the earlier.
#include <QByteArray>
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

// What a node path's shape (every item index "#n" read as "#0") tells about
// its comment: the patterns test indices by form only, so all paths of one
// shape get one plan, and a walk over thousands of list items runs the
// expressions once per shape.
struct CommentPlan {
    int8_t step = 0;
    // The case within the step's family of comments.
    int8_t detail = 0;
    // Layout tables: the cases of the list and record comments.
    int8_t list = 0;
    int8_t record = 0;
    bool gpos = false;
};

void pathShape(const QByteArray &path, QByteArray &shape);
// Each fills in the cases of its families after the step.
void planFontWideComment(CommentPlan &plan, const QString &shape);
void planLayoutComment(CommentPlan &plan, const QString &shape);
