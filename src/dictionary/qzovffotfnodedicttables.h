#pragma once
// Rows of the dictionary's fixed tables and the one way a table takes a
// text: it owns every text, and a later entry under a key replaces the earlier.
#include <QHash>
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
