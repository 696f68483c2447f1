/*
 * Sets up the Qt and FreeType state of the process lazily, behind one function-local pointer. Both
 * the path lookup and the quiet guard run that setup first, so either may be the first call.
 */
#include "fuzzplace.h"

#include "qzovapplication.h"

#include <QSettings>
#include <QTemporaryDir>

#include <ft2build.h>
#include FT_FREETYPE_H

// The tables' glyph images render with it; the program's main makes it.
extern FT_Library freeTypeLibrary;

namespace {

// QCoreApplication refers to argc and argv for its whole life, so these have static storage.
int fuzzArgc = 1;
char fuzzArg0[] = "pivra";
char *fuzzArgv[] = {fuzzArg0, nullptr};

QTemporaryDir *fuzzFolder()
{
    static QTemporaryDir *folder = nullptr;
    if (!folder) {
        if (!QCoreApplication::instance()) {
            // The platform is chosen while the application is constructed, so it must be set
            // before; a value already in the environment wins.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            new QZOVApplication(fuzzArgc, fuzzArgv);
        }
        if (!freeTypeLibrary)
            FT_Init_FreeType(&freeTypeLibrary);
        folder = new QTemporaryDir;
        // Never the settings of whoever runs the fuzzer.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder->filePath(QStringLiteral("config")));
    }
    return folder;
}

} // namespace

QString fuzzPath(const QString &name)
{
    return fuzzFolder()->filePath(name);
}

FuzzQuiet::FuzzQuiet()
{
    fuzzFolder();
    if (QZOVApplication *app = QZOVApplication::instance()) {
        m_level = app->messageLevel();
        app->setMessageLevel(0);
    }
}

FuzzQuiet::~FuzzQuiet()
{
    if (QZOVApplication *app = QZOVApplication::instance())
        app->setMessageLevel(m_level);
}
