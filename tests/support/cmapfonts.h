/*
 * Assembles 'cmap' tables byte by byte and writes font copies that carry them. Each format
 * function returns a complete subtable, cmapOf sets them behind a directory, and fontWithCmap
 * takes the result to the copy. Nothing is sorted or checked on the way, so records appear in the
 * caller's order.
 */
#pragma once
// LiberationMono with a 'cmap' of the test's own making, or without one, for
// the viewers that list codes; the subtables are built from small records.
#include "fontcopies.h"
#include "sfntfile.h"

#include <QByteArray>
#include <array>
#include <QTemporaryDir>
#include <cstdint>
#include <utility>
#include <vector>

namespace cmapfonts {

// The font whose 'cmap' the tests replace; its other tables stay.
inline const char *kCmapSource = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

// Highest byte first, as sfnt tables store numbers, whatever the machine's own order.
inline void put32(QByteArray &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.append(char(v >> s));
}
// The top eight bits are dropped: 0x0E0100 becomes 0E 01 00.
inline void put24(QByteArray &b, uint32_t v)
{
    for (int s = 16; s >= 0; s -= 8)
        b.append(char(v >> s));
}
inline void put16(QByteArray &b, uint32_t v)
{
    b.append(char(v >> 8));
    b.append(char(v));
}

struct Sub {
    uint16_t platform, encoding;
    QByteArray bytes;
};

inline QByteArray cmapOf(const std::vector<Sub> &subs)
{
    QByteArray b;
    put16(b, 0);
    put16(b, uint32_t(subs.size()));
    // The header takes 4 bytes and each directory record 8, so with two subtables the first starts
    // at 20.
    uint32_t offset = 4 + 8 * uint32_t(subs.size());
    for (const Sub &s : subs) {
        put16(b, s.platform);
        put16(b, s.encoding);
        put32(b, offset);
        offset += uint32_t(s.bytes.size());
    }
    // The same order as in the loop above, or the offsets would point to the wrong subtables.
    for (const Sub &s : subs)
        b += s.bytes;
    return b;
}

// Code c maps to glyphs[c], the rest to 0.
inline QByteArray format0(const std::vector<std::pair<int, int>> &codes)
{
    QByteArray b;
    put16(b, 0);
    // 6 header bytes and 256 glyph ids of one byte; codes must lie in 0 to 255, and a repeated
    // code keeps its last glyph.
    put16(b, 262);
    put16(b, 0);
    QByteArray ids(256, '\0');
    for (auto [c, g] : codes)
        ids[c] = char(g);
    return b + ids;
}

// One delta segment and the terminator.
inline QByteArray format4(uint32_t start, uint32_t end, uint32_t delta)
{
    QByteArray b;
    // Sixteen words make the length of 32. A glyph is code plus delta modulo 65536: code 0x41 with
    // delta 0xFFC2 gives glyph 3, and the terminator's delta 1 takes 0xFFFF to 0.
    for (uint32_t v : {4u, 32u, 0u, 4u, 4u, 1u, 0u, end, 0xFFFFu, 0u, start, 0xFFFFu, delta, 1u, 0u, 0u})
        put16(b, v);
    return b;
}

// Groups of (first code, last code, first glyph).
inline QByteArray format12(const std::vector<std::array<uint32_t, 3>> &groups)
{
    QByteArray b;
    put16(b, 12);
    put16(b, 0);
    put32(b, 16 + 12 * uint32_t(groups.size()));
    put32(b, 0);
    put32(b, uint32_t(groups.size()));
    for (auto &g : groups)
        for (uint32_t v : g)
            put32(b, v);
    return b;
}

struct Uvs {
    uint32_t selector;
    std::vector<std::pair<uint32_t, uint16_t>> mappings; // code, glyph
};

// Non-default mappings only.
inline QByteArray format14(const std::vector<Uvs> &records)
{
    QByteArray head, body;
    uint32_t offset = 10 + 11 * uint32_t(records.size());
    for (const Uvs &r : records) {
        put24(head, r.selector);
        // Offset 0 says that the selector has no default mappings.
        put32(head, 0);
        put32(head, offset);
        put32(body, uint32_t(r.mappings.size()));
        for (auto [c, g] : r.mappings) {
            put24(body, c);
            put16(body, g);
        }
        // The next list starts where body now ends: with two records the first is at 32, and its
        // two mappings take 4 + 2 * 5 bytes, so the second is at 46.
        offset = 10 + 11 * uint32_t(records.size()) + uint32_t(body.size());
    }
    QByteArray b;
    put16(b, 14);
    put32(b, 10 + uint32_t(head.size() + body.size()));
    put32(b, uint32_t(records.size()));
    return b + head + body;
}

constexpr uint32_t kCmapTag = 0x636D6170;

inline QString fontWithCmap(const QTemporaryDir &dir, const QByteArray &cmap, const char *name = "cmap.ttf")
{
    return fontWithTable(dir, kCmapSource, name, kCmapTag, cmap);
}

inline QString fontWithoutTable(const QTemporaryDir &dir, const char *source, uint32_t tag, const char *name)
{
    SfntFont *font = nullptr;
    // An empty path tells the test that the source font could not be read.
    if (SfntRead(&font, source) != 0 || !font)
        return QString();
    SfntRemoveTable(font, tag);
    const QString path = dir.filePath(QString::fromLatin1(name));
    SfntWrite(font, QFile::encodeName(path).constData());
    SfntClose(&font);
    return path;
}

} // namespace cmapfonts
