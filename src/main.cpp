#include <ft2build.h>
#include FT_FREETYPE_H

#include "qzovapplication.h"

#include <cstdio>

FT_Library freeTypeLibrary = nullptr;

int main(int argc, char **argv)
{
    if (FT_Init_FreeType(&freeTypeLibrary) != 0) {
        fputs("[ERROR] Unable to load the FreeType library.\n", stdout);
        return 1;
    }
    int rc;
    {
        QZOVApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("ZOV++"));
        QCoreApplication::setApplicationName(QStringLiteral("KYV"));
        app.setInternalName(QStringLiteral("pivra"));
        app.setVersion(QStringLiteral("3.70"));
        app.setLogStream(stdout);
        rc = 0;
        FT_Done_FreeType(freeTypeLibrary);
        freeTypeLibrary = nullptr;
    }
    return rc;
}
