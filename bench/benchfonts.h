#pragma once
// A writable copy of a large installed font, and an offscreen application
// whose per-table notes are swallowed so they do not dominate a measurement.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline const char *kBenchFont = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// The copy's path, or an empty string when the font cannot be copied.
inline QString benchFontCopy(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("FreeSerif.otf"));
    if (!QFile::copy(QString::fromLatin1(kBenchFont), path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return path;
}

template <class App> struct QuietApp {
    int argc = 1;
    char arg0[6] = "bench";
    char *argv[2] = {arg0, nullptr};
    App app{argc, argv};
    QuietApp() { app.setMessageLevel(0); }
};
