#pragma once
// One item of the program's own clipboard: named byte blocks plus a free
// text. The block name tells a paste target what the bytes are.
#include <QByteArray>
#include <QList>
#include <QString>

class QZOVClipboard
{
public:
    QZOVClipboard() = default;

    const char *name(int i) const;
    const char *lastName() const;
    void block(int i, const char **data, int *size) const;
    void lastBlock(const char **data, int *size) const;
    // index -1 (or any index past the end) appends.
    void setBlock(const void *bytes, int size, const char *name, int index = -1);
    int blockCount() const { return int(m_blocks.size()); }
    bool isEmpty() const { return m_blocks.isEmpty(); }

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    void clear();
    void dump() const;

private:
    QList<QByteArray> m_names;
    QList<QByteArray> m_blocks;
    QString m_text;
};

// A whole list of items as one block, for copying several glyphs at once.
// The items' texts are not carried.
void clipboardPackGlyphList(const QList<QZOVClipboard> &list, QZOVClipboard &target,
                            const char *name);
void clipboardUnpackGlyphList(QList<QZOVClipboard> &list, const QZOVClipboard &source,
                              const char *name);
void clipboardListDump(const QList<QZOVClipboard> &list);
