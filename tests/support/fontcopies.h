#pragma once
// Font files for table node tests: a writable copy of an installed font, and
// a table's bytes as our sfnt reader finds them in a saved file.
#include "sfntfile.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdint>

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
