// The Q_OBJECT classes of viewerfixtures.h get their moc output from here.
#include "viewerfixtures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

FT_Library processFreeTypeLibrary()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return library;
}
