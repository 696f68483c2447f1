#pragma once
// What the tests of the font comparator share: table tags, writable font
// copies and the background colours of the comparison's cells as letters.
#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QFile>
#include <QPalette>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

inline const uint32_t tagHhea = 0x68686561;
inline const uint32_t tagVhea = 0x76686561;

// A copy of the source in the folder that the test may write to.
inline QString writableCopy(const QTemporaryDir &dir, const char *source, const char *name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile::copy(QString::fromLatin1(source), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// 'G' green, 'Y' yellow, 'R' red, 'W' window, 'H' hatched, 'B' base.
inline char colour(const QAbstractItemModel &model, int row, int column)
{
    const QBrush b = model.data(model.index(row, column), Qt::BackgroundRole).value<QBrush>();
    if (b.style() == Qt::BDiagPattern)
        return 'H';
    const QPalette p = QApplication::palette();
    if (b == QBrush(Qt::green))
        return 'G';
    if (b == QBrush(Qt::yellow))
        return 'Y';
    if (b == QBrush(Qt::red))
        return 'R';
    if (b == p.window())
        return 'W';
    if (b == p.base() || b == p.alternateBase())
        return 'B';
    return '?';
}
