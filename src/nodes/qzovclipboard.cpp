/*
 * Stores byte blocks and their names in two lists that run in parallel, and flattens a list of
 * such items into a single block and back. setBlock and clear are what change the two lists,
 * always together, so an index valid for one is valid for the other. The packed form is an item
 * count, then for each item a block count, then for each block the name length, name, data length
 * and data. Numbers are 32 bits in host byte order, so packing and unpacking must agree on it.
 */
#include "qzovclipboard.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The pointer belongs to the stored name and must not be kept across a change to this item. On an
// empty item lastName asks for -1 and so gets null.
const char *QZOVClipboard::name(int i) const
{
    if (i < 0 || i >= m_names.size())
        return nullptr;
    return m_names.at(i).constData();
}

const char *QZOVClipboard::lastName() const
{
    return name(int(m_names.size()) - 1);
}

// Either output may be null when the caller does not want it. An index out of range gives null and
// 0.
void QZOVClipboard::block(int i, const char **data, int *size) const
{
    const bool inRange = i >= 0 && i < m_blocks.size();
    if (data)
        *data = inRange ? m_blocks.at(i).constData() : nullptr;
    if (size)
        *size = inRange ? int(m_blocks.at(i).size()) : 0;
}

void QZOVClipboard::lastBlock(const char **data, int *size) const
{
    block(int(m_blocks.size()) - 1, data, size);
}

void QZOVClipboard::setBlock(const void *bytes, int size, const char *name, int index)
{
    if (size < 0)
        size = 0;
    // The bytes are copied before the lists are touched, so they may come from this item's own
    // blocks. A null pointer with a positive size makes a block of that many zero bytes.
    QByteArray data;
    if (size > 0)
        data = bytes ? QByteArray(static_cast<const char *>(bytes), size)
                     : QByteArray(size, '\0');
    QByteArray blockName(name);
    // As unsigned, -1 becomes the largest value and fails the test, so negative indexes append
    // just like those past the end.
    if (unsigned(index) < unsigned(m_blocks.size())) {
        m_blocks[index] = data;
        m_names[index] = blockName;
    } else {
        m_blocks.append(data);
        m_names.append(blockName);
    }
}

void QZOVClipboard::clear()
{
    m_names.clear();
    m_blocks.clear();
    m_text.clear();
}

void QZOVClipboard::dump() const
{
    printf("%d blocks, %d names\n", int(m_blocks.size()), int(m_names.size()));
    for (int i = 0; i < m_blocks.size(); ++i)
        printf("#%d : %d bytes named \"%s\"\n", i, int(m_blocks.at(i).size()),
               m_names.at(i).constData());
}

static void appendUInt32(QByteArray &out, uint32_t v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

void clipboardPackGlyphList(const QList<QZOVClipboard> &list, QZOVClipboard &target,
                            const char *name)
{
    // Sized first: a block larger than an int cannot be handed out again.
    qint64 total = 4;
    // The sum mirrors the writing loop below. One item with one block named "ab" of 3 bytes takes
    // 4 + 4 + 8 + 2 + 3 = 21 bytes.
    for (const QZOVClipboard &item : list) {
        total += 4;
        for (int j = 0; j < item.blockCount(); ++j) {
            const char *data;
            int size;
            item.block(j, &data, &size);
            total += 8 + qint64(strlen(item.name(j))) + size;
        }
    }
    // A list too large to pack leaves the target empty, so an old block cannot be mistaken for the
    // new copy.
    if (total > INT_MAX) {
        target.clear();
        return;
    }

    // Built before the target is cleared, which may be one of the list's items.
    QByteArray packed;
    packed.reserve(qsizetype(total));
    appendUInt32(packed, uint32_t(list.size()));
    for (const QZOVClipboard &item : list) {
        appendUInt32(packed, uint32_t(item.blockCount()));
        for (int j = 0; j < item.blockCount(); ++j) {
            const char *itemName = item.name(j);
            const uint32_t nameLength = uint32_t(strlen(itemName));
            appendUInt32(packed, nameLength);
            packed.append(itemName, nameLength);
            const char *data;
            int size;
            item.block(j, &data, &size);
            appendUInt32(packed, uint32_t(size));
            packed.append(data, size);
        }
    }
    target.clear();
    target.setBlock(packed.constData(), int(packed.size()), name, -1);
}

namespace {

// Reads host-order fields from the packed block; every read is checked
// against the bytes that are left.
struct PackedReader
{
    const char *pos;
    uint32_t left;

    bool readUInt32(uint32_t &v)
    {
        if (left < 4)
            return false;
        // Names and data have any length, so the number may be unaligned and has to be copied out.
        memcpy(&v, pos, 4);
        pos += 4;
        left -= 4;
        return true;
    }
    // Hands out a pointer into the packed bytes without copying; it lasts as long as they do.
    bool readBytes(uint32_t length, const char *&bytes)
    {
        if (left < length)
            return false;
        bytes = pos;
        pos += length;
        left -= length;
        return true;
    }
};

} // namespace

void clipboardUnpackGlyphList(QList<QZOVClipboard> &list, const QZOVClipboard &source,
                              const char *name)
{
    // Keep the block alive: source may be an item of list.
    const QByteArray sourceName(source.lastName());
    const char *data = nullptr;
    int size = 0;
    source.lastBlock(&data, &size);
    const QByteArray packed(data, size);
    list.clear();
    if (source.isEmpty() || sourceName != QByteArray(name))
        return;

    PackedReader in{packed.constData(), uint32_t(packed.size())};
    uint32_t itemCount;
    // Every item needs at least the four bytes of its block count, so a larger count is refused
    // before the loop starts.
    if (!in.readUInt32(itemCount) || itemCount > in.left / 4)
        return;
    // Items are collected aside, so a block that breaks off midway leaves the caller's list empty
    // and not half filled.
    QList<QZOVClipboard> items;
    for (uint32_t i = 0; i < itemCount; ++i) {
        uint32_t blockCount;
        // A block takes at least eight bytes for its two lengths: with 20 bytes left, at most 2
        // blocks are accepted.
        if (!in.readUInt32(blockCount) || blockCount > in.left / 8)
            return;
        QZOVClipboard item;
        for (uint32_t j = 0; j < blockCount; ++j) {
            uint32_t nameLength, dataLength;
            const char *nameBytes, *dataBytes;
            if (!in.readUInt32(nameLength) || !in.readBytes(nameLength, nameBytes)
                || !in.readUInt32(dataLength) || !in.readBytes(dataLength, dataBytes))
                return;
            // The packed name has no terminator; this copy supplies the one setBlock needs.
            const QByteArray blockName(nameBytes, qsizetype(nameLength));
            // Here j equals the number of blocks so far, so each call appends. The length fits an
            // int because the whole packed block did.
            item.setBlock(dataBytes, int(dataLength), blockName.constData(), int(j));
        }
        items.append(item);
    }
    list = items;
}

void clipboardListDump(const QList<QZOVClipboard> &list)
{
    printf("%d clipboards in list\n", int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        printf("clipboard #%d:\n", i);
        list.at(i).dump();
    }
}
