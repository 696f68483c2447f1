#pragma once
// The one offscreen application of a bench process that opens windows, on
// the FreeType library the viewers draw with, its messages kept off stdout.
#include "pivraapplication.h"

#include <QByteArray>

#include <ft2build.h>
#include FT_FREETYPE_H

extern FT_Library freeTypeLibrary;

inline PivraApplication *benchApplication()
{
    static int argc = 1;
    static char name[] = "kyv_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    freeTypeLibrary = library;
    static PivraApplication *app = [] {
        auto *a = new PivraApplication(argc, argv);
        a->setMessageLevel(0);
        a->removeLogStream(stdout);
        return a;
    }();
    return app;
}
