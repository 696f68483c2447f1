#pragma once
// The unscaled, unhinted outlines of a font's first glyphs as FreeType
// reads them, handed one by one to a test.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>

// Calls visit(gid, outline) for each loadable glyph below limit; false
// when the font cannot be opened.
template <class Visit> bool forEachGlyphOutline(const std::string &path, int limit, Visit visit)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    FT_Face face = nullptr;
    const bool opened = FT_New_Face(lib, path.c_str(), 0, &face) == 0;
    if (opened) {
        const int glyphs = face->num_glyphs < limit ? int(face->num_glyphs) : limit;
        for (int gid = 0; gid < glyphs; ++gid)
            if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
                visit(gid, face->glyph->outline);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return opened;
}
