/*
 * Classifies files by existence, type and name suffix without reading their contents, and tests
 * whether they can be read or written. checkFileAccess() joins both steps: a wrong kind or a
 * denied access is posted as an error message and gives false.
 */
#include "qzovfilehelpers.h"

#include "qzovmessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int fileKindOf(const QString &path)
{
    if (path.isEmpty())
        return FK_NONE;
    QFileInfo info(path);
    // The target replaces the link, so its suffix decides: a link "a.otf" to "b.ttc" is FK_TTC,
    // and a dangling link is FK_MISSING.
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    if (!info.exists())
        return FK_MISSING;
    if (!info.isFile())
        return FK_NOT_REGULAR;
    const QString suffix = info.fileName().section(QLatin1Char('.'), -1).toLower();
    // section() returns the whole name when there is no dot, so without this test a file named
    // just "otf" would pass as FK_SFNT.
    if (!info.fileName().contains(QLatin1Char('.')))
        return FK_OTHER;
    static const struct {
        const char *suffix;
        int kind;
    } kinds[] = {{"fea", FK_FEA}, {"be", FK_BE},     {"zr", FK_ZR},     {"qq", FK_QQ},     {"sc", FK_SC},
                 {"xq", FK_XQ},   {"qj", FK_QJ},     {"otf", FK_SFNT},  {"ttf", FK_SFNT},  {"ttc", FK_TTC}};
    for (const auto &k : kinds)
        if (suffix == QLatin1String(k.suffix))
            return k.kind;
    return FK_OTHER;
}

bool isFileKind(const QString &path, int kind)
{
    return fileKindOf(path) == kind;
}

bool isSfntKind(int kind)
{
    return (kind >= 11 && kind <= 13) || kind == FK_TTC;
}

bool fileAccessible(const QString &path, int mode)
{
    if (path.isEmpty())
        return false;
    QFileInfo info(path);
    // The write bit takes precedence: with mode 3 readability is not tested. A file not there yet
    // is writable if its directory is.
    if (mode & 2) {
        if (info.exists())
            return info.isWritable();
        QFileInfo dir(info.absolutePath());
        return dir.isDir() && dir.isWritable();
    }
    if (mode & 1)
        return info.isReadable();
    return true;
}

bool checkFileAccess(const QString &path, int expectedKind, int mode)
{
    if (fileKindOf(path) != expectedKind) {
        reportFileKind(path, expectedKind);
        return false;
    }
    bool ok = fileAccessible(path, mode);
    if (!ok)
        postMessage(QCoreApplication::translate("QObject", "[ERROR] File \"%1\" access denied.").arg(path), true);
    return ok;
}

QString fileKindMessage(const QString &path, int kind)
{
    switch (kind) {
    case FK_NONE:
        return QCoreApplication::translate("QObject", "File not specified.");
    case FK_MISSING:
        return QCoreApplication::translate("QObject", "File \"%1\" does not exist.").arg(path);
    case FK_NOT_REGULAR:
        return QCoreApplication::translate("QObject", "File \"%1\" is not a regular file.").arg(path);
    default:
        return QCoreApplication::translate("QObject", "Format of file \"%1\" not supported.").arg(path);
    }
}

void reportFileKind(const QString &path, int kind)
{
    postMessage(QStringLiteral("[ERROR] %1").arg(fileKindMessage(path, kind)), true);
}
