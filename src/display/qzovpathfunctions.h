#pragma once
// Taking file paths apart and together, checking that a path names what a
// dialog expects, finding where a file dialog starts, and asking before
// files are replaced.
#include "qzovffdisplayhelpers.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

enum PathStatus {
    PathOk = 0,
    PathEmpty = 1,
    FileMissing = 2,
    DirectoryMissing = 3,
    NotAFile = 4,
    NotADirectory = 5,
    NotWritable = 6,
};

// Any of the out arguments may be null.
void splitFilePath(const QString &path, QString *directory, QString *baseName, QString *suffix);
QString composeFilePath(const QString &name, const QString &directory, const QString &suffix);
int checkPath(const QString &path, bool mustExist, bool wantDirectory, bool mustBeWritable);
void reportPathError(const QString &path, int status, bool show);
bool fileExists(const QString &path);
QString currentDirFilePath(const QString &path);
QString dialogStartPath(const QString &path, bool *found = nullptr);
QMessageBox::StandardButton confirmReplaceFile(const QString &path);
QMessageBox::StandardButton confirmReplaceFiles(const QStringList &paths);

// Replaces the warning and question boxes of these functions (a test
// answers them); a null box restores the platform boxes. Returns the
// previous one.
QZOVffQuestion setPathMessageBox(QZOVffQuestion box);
