/*
 * Writes the glyphs of a repository as AFM text, through a file writer that replaces the target
 * only on success. uglWriteAfm runs the metrics scan first, because the font box in the header
 * comes from its values, and then passes emitAfm an AfmWrite as context. emitAfm sends the header,
 * one line per glyph and the closing lines through line(), which notes a failure in that shared
 * context. The flag becomes status 2 once everything has been sent.
 */
#include "uglafm.h"

#include "sfntfileio.h"
#include "uglrepository.h"

#include <cstdarg>
#include <initializer_list>
#include <cstdio>

namespace {

struct AfmWrite {
    UGLRepository *repository;
    const int32_t *values;
    bool failed;
};

void line(FILE *file, AfmWrite *w, const char *format, ...)
{
    char text[1200];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, so 1200 or more means it was cut. Such a
    // line is not written and counts as a failure; a very long glyph name can cause it.
    if (n < 0 || size_t(n) >= sizeof text || !sfntPutBytes(file, text, size_t(n)))
        w->failed = true;
}

// Write errors do not stop the writing; they decide the status at the end.
SfntStatus emitAfm(FILE *file, void *context)
{
    auto *w = static_cast<AfmWrite *>(context);
    UGLRepository *r = w->repository;
    const unsigned n = uglGetGlyphCount(r);
    const bool cid = uglGetTargetType(r) == int(UGL_TARGET_CID);
    line(file, w, "StartFontMetrics 4.1\n");
    line(file, w, "MetricsSets %ld\n", 0L);
    line(file, w, "FontName %s\n", "???");
    line(file, w, "FullName %s\n", "???");
    line(file, w, "Weight %s\n", "???");
    line(file, w, "FontBBox %ld %ld %ld %ld\n", long(w->values[UGL_STAT_XMIN]), long(w->values[UGL_STAT_YMIN]),
         long(w->values[UGL_STAT_XMAX]), long(w->values[UGL_STAT_YMAX]));
    line(file, w, "Version %s\n", "???");
    line(file, w, "Notice %s\n", "???");
    line(file, w, "EncodingScheme %s\n", "???");
    line(file, w, "CharacterSet %s\n", "???");
    line(file, w, "Characters %u\n", n);
    line(file, w, "IsBaseFont %s\n", "true");
    line(file, w, "IsCIDFont %s\n", cid ? "true" : "false");
    for (const char *key : {"CapHeight", "XHeight", "Ascender", "Descender", "StartDirection", "UnderlinePosition",
                            "UnderlineThickness", "ItalicAngle"})
        line(file, w, "%s %ld\n", key, 0L);
    line(file, w, "IsFixedPitch %s\n", "false");
    line(file, w, "EndDirection\n");
    line(file, w, "StartCharMetrics %u\n", n);
    for (unsigned g = 0; g < n; ++g) {
        const char *name = nullptr;
        // The presets stand for values the lookup does not set: a CID still at -1 is written as 0,
        // and a null name as a placeholder.
        int glyphCid = -1, advance = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        uglGetGlyphInfo(r, int(g), nullptr, nullptr, &name, &glyphCid, nullptr, &advance, &x0, &y0, &x1, &y1);
        // The closing " ;" after the box is what AFM readers require of a
        // character line.
        if (cid)
            line(file, w, "C %d ; WX %d ; N %u ; B %d %d %d %d ;\n", -1, advance, unsigned(glyphCid < 0 ? 0 : glyphCid),
                 x0, y0, x1, y1);
        else
            line(file, w, "C %d ; WX %d ; N %s ; B %d %d %d %d ;\n", -1, advance, name ? name : "<null>", x0, y0, x1,
                 y1);
    }
    line(file, w, "EndCharMetrics\n");
    line(file, w, "EndFontMetrics\n");
    return w->failed ? 2 : 0;
}

} // namespace

SfntStatus uglWriteAfm(UGLRepository *repository, const char *path)
{
    if (!repository || !path || !*path)
        return 1;
    int32_t values[UGL_STAT_ROWS], gids[UGL_STAT_ROWS];
    const SfntStatus scan = uglEvalGlyphMetrics(repository, 0, values, gids);
    if (scan != 0)
        return scan;
    AfmWrite w{repository, values, false};
    const SfntStatus status = sfntWriteReplacing(path, emitAfm, &w);
    // Only 0 and 2 pass through; other results of the file writer are folded into 1.
    return status == 0 || status == 2 ? status : 1;
}
