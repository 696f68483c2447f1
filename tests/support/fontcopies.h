#pragma once
// Font files for table node tests: a writable copy of an installed font, a
// copy with one table replaced, a table's bytes as our sfnt reader finds them
// in a saved file, and whether ots-sanitize accepts a file.
#include "sfntfile.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

inline QString copyInto(const QTemporaryDir &dir, const char *source)
{
    const QString target = dir.filePath(QFileInfo(QString::fromLatin1(source)).fileName());
    QFile::copy(QString::fromLatin1(source), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

inline QByteArray tableOf(const QString &path, uint32_t tag)
{
    SfntFont *font = nullptr;
    QByteArray out;
    if (SfntRead(&font, QFile::encodeName(path).constData()) != 0 && !font)
        return out;
    SfntTableEntry *e = nullptr;
    if (SfntFindTable(font, tag, &e))
        out = QByteArray(reinterpret_cast<const char *>(e->data), qsizetype(e->length));
    SfntClose(&font);
    return out;
}

// A copy of source with one table replaced by bytes.
inline QString fontWithTable(const QTemporaryDir &dir, const char *source, const char *name, uint32_t tag,
                      const QByteArray &bytes)
{
    SfntFont *font = nullptr;
    EXPECT_EQ(SfntRead(&font, source), 0);
    if (!font)
        return QString();
    SfntRemoveTable(font, tag);
    SfntTableEntry entry{};
    entry.tag = tag;
    entry.length = uint32_t(bytes.size());
    entry.data = static_cast<uint8_t *>(calloc(1, (size_t(bytes.size()) + 4) & ~size_t(3)));
    memcpy(entry.data, bytes.constData(), size_t(bytes.size()));
    EXPECT_EQ(SfntAddTable(font, &entry), 0);
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_EQ(SfntWrite(font, QFile::encodeName(path).constData()), 0);
    SfntClose(&font);
    return path;
}

inline bool otsAccepts(const QString &path)
{
    const std::string cmd = "/usr/bin/ots-sanitize '" + QFile::encodeName(path).toStdString() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}
