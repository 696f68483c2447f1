#pragma once
// Reading whole font files and their big-endian fields in tests, so that
// what was written can be checked byte by byte without our own decoders.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <cstdint>
#include <map>

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline uint32_t be32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uint8_t *>(b.constData() + at);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline uint16_t be16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uint8_t *>(b.constData() + at);
    return uint16_t((p[0] << 8) | p[1]);
}

// tag -> table bytes of an sfnt file, read straight from its directory;
// entries that point past the end are left out.
inline std::map<uint32_t, QByteArray> tablesOf(const QByteArray &file)
{
    std::map<uint32_t, QByteArray> out;
    if (file.size() < 12)
        return out;
    const uint16_t n = be16(file, 4);
    for (uint16_t i = 0; i < n && 12 + 16 * (i + 1) <= file.size(); ++i) {
        const qsizetype rec = 12 + 16 * i;
        const uint32_t off = be32(file, rec + 8), len = be32(file, rec + 12);
        if (uint64_t(off) + len <= uint64_t(file.size()))
            out[be32(file, rec)] = file.mid(off, len);
    }
    return out;
}
