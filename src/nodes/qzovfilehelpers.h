#pragma once
// File kinds by suffix and the access tests of files to open and save.
#include <QString>

enum FileKind {
    FK_NONE = 0,
    FK_MISSING = 1,
    FK_NOT_REGULAR = 2,
    FK_OTHER = 3,
    FK_FEA = 4,
    FK_BE = 5,
    FK_ZR = 6,
    FK_QQ = 7,
    FK_SC = 8,
    FK_XQ = 9,
    FK_QJ = 10,
    FK_SFNT = 11,
    FK_TTC = 15,
};

int fileKindOf(const QString &path);
bool isFileKind(const QString &path, int kind);
bool isSfntKind(int kind);
bool fileAccessible(const QString &path, int mode);
bool checkFileAccess(const QString &path, int expectedKind, int mode);
QString fileKindMessage(const QString &path, int kind);
void reportFileKind(const QString &path, int kind);
