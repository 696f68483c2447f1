/*
 * Splits and rebuilds file paths, checks them against what a dialog wants, and shows the resulting
 * messages. A status code from checkPath can go to reportPathError, which turns it into a warning.
 * Warnings and replace questions pass through askBox, which prefers a box installed with
 * setPathMessageBox over the platform ones. That box is shared state for the whole program.
 */
#include "qzovpathfunctions.h"

#include "qzovfilehelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QZOVffQuestion &pathMessageBox()
{
    // Built on first use, so it can be set or read at any point in start-up.
    static QZOVffQuestion box;
    return box;
}

QMessageBox::StandardButton askBox(bool warning, const QString &title, const QString &text,
                                   QMessageBox::StandardButtons buttons)
{
    QWidget *parent = QApplication::activeWindow();
    // An installed box answers both kinds of request and isn't told whether it was a warning.
    if (const QZOVffQuestion &box = pathMessageBox())
        return box(parent, title, text, buttons, QMessageBox::NoButton);
    if (warning)
        return QMessageBox::warning(parent, title, text, buttons);
    return QMessageBox::question(parent, title, text, buttons);
}

} // namespace

QZOVffQuestion setPathMessageBox(QZOVffQuestion box)
{
    QZOVffQuestion previous = std::move(pathMessageBox());
    // The move left the shared box in an unspecified state, so it is assigned again at once.
    pathMessageBox() = std::move(box);
    return previous;
}

void splitFilePath(const QString &path, QString *directory, QString *baseName, QString *suffix)
{
    const QFileInfo info(path);
    // For a bare name such as "a.txt", QFileInfo gives "." as the path; an empty directory is
    // returned instead, so callers can tell that no folder was named.
    if (directory)
        *directory = path == info.fileName() ? QString() : info.path();
    if (baseName)
        *baseName = info.baseName();
    if (suffix)
        *suffix = info.suffix();
}

QString composeFilePath(const QString &name, const QString &directory, const QString &suffix)
{
    QString directoryPart, baseName;
    // The base name ends at the first dot, so "sub/a.tar.gz" with directory "/out" and suffix
    // "pdf" gives "/out/sub/a.pdf".
    splitFilePath(name, &directoryPart, &baseName, nullptr);
    // The name's own folder is kept, so that an absolute name stays where it is.
    QString fileName = directoryPart.isEmpty() ? baseName : QDir(directoryPart).filePath(baseName);
    if (!suffix.isEmpty())
        fileName += QLatin1Char('.') + suffix;
    if (directory.isEmpty())
        return fileName;
    // QDir leaves an absolute fileName unchanged, so directory matters for relative names alone.
    return QDir(directory).filePath(fileName);
}

int checkPath(const QString &path, bool mustExist, bool wantDirectory, bool mustBeWritable)
{
    if (path.isEmpty())
        return PathEmpty;
    const QFileInfo info(path);
    if (info.exists()) {
        if (!wantDirectory && !info.isFile())
            return NotAFile;
        if (wantDirectory && !info.isDir())
            return NotADirectory;
        if (mustBeWritable && !info.isWritable())
            return NotWritable;
        return PathOk;
    }
    if (mustExist)
        return wantDirectory ? DirectoryMissing : FileMissing;
    // A path that doesn't exist yet passes here, without a look at its parent folder or at write
    // permission.
    return PathOk;
}

void reportPathError(const QString &path, int status, bool show)
{
    if (!show || status == PathOk)
        return;
    QString text;
    switch (status) {
    case FileMissing:
        text = fileKindMessage(path, FK_MISSING);
        break;
    case DirectoryMissing:
        text = QObject::tr("Directory \"%1\" does not exist.").arg(path);
        break;
    case NotAFile:
        text = QObject::tr("\"%1\" is a directory but should be a file.").arg(path);
        break;
    case NotADirectory:
        text = QObject::tr("\"%1\" is a file but should be a directory.").arg(path);
        break;
    default:
        text = QObject::tr("Please enter a valid file name.");
        break;
    }
    askBox(true, QObject::tr("alert"), text, QMessageBox::Ok);
}

bool fileExists(const QString &path)
{
    // True for directories as well as files.
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString currentDirFilePath(const QString &path)
{
    if (path.isEmpty())
        return QDir::currentPath();
    return QDir::current().filePath(path);
}

QString dialogStartPath(const QString &path, bool *found)
{
    QString result;
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        result = path;
    } else {
        QString directory;
        splitFilePath(path, &directory, nullptr, nullptr);
        // For a file path, even of a missing file, its folder is used if it exists.
        if (!directory.isEmpty() && QFileInfo(directory).isDir())
            result = directory;
    }
    // Set before the fallback, so the current directory counts as not found.
    if (found)
        *found = !result.isEmpty();
    return result.isEmpty() ? QDir::currentPath() : result;
}

QMessageBox::StandardButton confirmReplaceFile(const QString &path)
{
    return askBox(false, QObject::tr("confirmation"), QObject::tr("Replace existing file \"%1\"?").arg(path),
                  QMessageBox::Ok | QMessageBox::Cancel);
}

QMessageBox::StandardButton confirmReplaceFiles(const QStringList &paths)
{
    // Nothing would be replaced, so this agrees without showing a box.
    if (paths.isEmpty())
        return QMessageBox::Ok;
    if (paths.size() == 1)
        return confirmReplaceFile(paths.first());
    return askBox(false, QObject::tr("confirmation"),
                  QObject::tr("Replace existing files \"%1\"?").arg(paths.join(QStringLiteral("\", \""))),
                  QMessageBox::Ok | QMessageBox::Cancel);
}
