/*
 * Answers the font interface's queries for a single face, opened in the constructor and held until
 * destruction, with glyph index and glyph id being the same number. When opening fails the face
 * stays null, and the node reports no fonts and refuses glyph requests instead of failing itself.
 * Glyph queries pass through one range check, then load into the face's single glyph slot, so a
 * load replaces what the previous one left there. The setters change nothing in the face: they
 * note what they were given, and later outlines still come from the font file.
 */
#pragma once
// A font file node whose glyph data comes from FreeType: metrics from the
// face's tables, outlines from the unscaled outline (QQ for TrueType, BE
// for CFF), images from FT_Render_Glyph. It keeps the arguments and the
// bitmap of its last calls, so that tests can hold the glyph layer's
// results against FreeType's own.
#include "ftoutlinepath.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovglyphimage.h"
#include "qzovoutline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

class FtGlyphFont : public QZOVffFile, public QZOVffFont
{
public:
    // kind is the file kind the node reports (11 to 15: sfnt fonts).
    explicit FtGlyphFont(const std::string &path, int kind = 11) : QZOVffFile(QString::fromStdString(path))
    {
        setFileKind(kind);
        // The face is opened only once the library is up; if either step fails, face is null,
        // which the other methods test for.
        if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path.c_str(), 0, &face) != 0)
            face = nullptr;
        if (face) {
            const char *format = FT_Get_Font_Format(face);
            // The format name may be null, which std::string must not be given. A face of another
            // format counts as TrueType in fontFlags.
            cff = format && std::string(format) == "CFF";
        }
    }
    ~FtGlyphFont() override
    {
        // The face goes first, since closing the library also destroys the faces still open in it.
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }

    bool isOpen() const { return face != nullptr; }
    // The precondition shared by the glyph methods: an open face, font 0 and an index from 0 to
    // num_glyphs - 1. A font of 3 glyphs takes 0, 1 and 2.
    bool hasChar(int fontIndex, int charIndex) const
    {
        return face && fontIndex == 0 && charIndex >= 0 && charIndex < face->num_glyphs;
    }

    int fontCount() override { return face ? 1 : 0; }
    int glyphCount(int fontIndex) override { return face && fontIndex == 0 ? int(face->num_glyphs) : 0; }
    int fontFlags(int fontIndex) override
    {
        if (!face || fontIndex != 0)
            return 0;
        int flags = FlagSfnt | (FT_HAS_VERTICAL(face) ? FlagVerticalMetrics : 0);
        // Clearing withOutlines only hides the outline flags; outline() still answers.
        if (withOutlines)
            flags |= cff ? FlagCffOutlines : FlagTrueTypeOutlines;
        return flags;
    }
    int charIndex(ZOVGid gid, int fontIndex) override
    {
        const int64_t n = gid.number();
        // The range is checked in 64 bits before narrowing: 4294967296 cast to int would typically
        // become 0 and pass for the first glyph.
        return n >= 0 && n <= INT32_MAX && hasChar(fontIndex, int(n)) ? int(n) : -1;
    }
    ZOVGid gid(int charIndex, int fontIndex) override
    {
        return hasChar(fontIndex, charIndex) ? ZOVGid(uint32_t(charIndex)) : ZOVGid();
    }

    bool fontMetrics(int fontIndex, double *unitsPerEm, double *xMin, double *yMin, double *xMax, double *yMax,
                     double *ascender, double *descender, double *typoAscender, double *typoDescender,
                     double *winAscent, double *winDescent, int *flags) override
    {
        // Both tables belong to the face and are not freed here. Either is null when the font
        // lacks it or no face is open, and the base class then answers.
        const auto *hhea = face ? static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)) : nullptr;
        const auto *os2 = face ? static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr;
        if (fontIndex != 0 || !hhea || !os2)
            return QZOVffFont::fontMetrics(fontIndex, unitsPerEm, xMin, yMin, xMax, yMax, ascender, descender,
                                           typoAscender, typoDescender, winAscent, winDescent, flags);
        // Values and targets are paired by position, so both arrays must keep the same order. A
        // null target is skipped.
        const double values[] = {double(face->units_per_EM), double(face->bbox.xMin), double(face->bbox.yMin),
                                 double(face->bbox.xMax),    double(face->bbox.yMax), double(hhea->Ascender),
                                 double(hhea->Descender),    double(os2->sTypoAscender),
                                 double(os2->sTypoDescender), double(os2->usWinAscent),
                                 double(os2->usWinDescent)};
        double *outs[] = {unitsPerEm, xMin, yMin, xMax, yMax, ascender, descender, typoAscender, typoDescender,
                          winAscent, winDescent};
        for (size_t i = 0; i < sizeof outs / sizeof outs[0]; ++i)
            if (outs[i])
                *outs[i] = values[i];
        if (flags)
            *flags = fontFlags(fontIndex);
        return true;
    }

    bool glyphMetrics(int fontIndex, int charIndex, double *lsb, double *rsb, double *tsb, double *bsb,
                      double *xMin, double *yMin, double *xMax, double *yMax) override
    {
        // FT_LOAD_NO_SCALE gives the metrics in font units, whatever pixel size image() last set.
        if (!hasChar(fontIndex, charIndex) || FT_Load_Glyph(face, FT_UInt(charIndex), FT_LOAD_NO_SCALE) != 0)
            return false;
        const FT_Glyph_Metrics &m = face->glyph->metrics;
        // The far bearings are what the advance leaves over: advance 1000, left bearing 50 and
        // width 800 give a right bearing of 150 and an xMax of 850. They turn negative where the
        // glyph reaches past its advance.
        const double values[] = {double(m.horiBearingX),
                                 double(m.horiAdvance - m.horiBearingX - m.width),
                                 double(m.vertBearingY),
                                 double(m.vertAdvance - m.vertBearingY - m.height),
                                 double(m.horiBearingX),
                                 double(m.horiBearingY - m.height),
                                 double(m.horiBearingX + m.width),
                                 double(m.horiBearingY)};
        double *outs[] = {lsb, rsb, tsb, bsb, xMin, yMin, xMax, yMax};
        for (size_t i = 0; i < 8; ++i)
            if (outs[i])
                *outs[i] = values[i];
        return true;
    }

    QZOVOutline *outline(int fontIndex, int charIndex, int pixelWidth, int pixelHeight, double xScale,
                         double yScale, unsigned flags) override
    {
        // Noted before the index is checked, so refused calls count too. The sizes, scales and
        // flags have no effect on the outline, which stays in font units.
        last = {pixelWidth, pixelHeight, xScale, yScale, flags};
        ++outlineCalls;
        if (!hasChar(fontIndex, charIndex))
            return nullptr;
        RwbCharacter *rec = rwb_new();
        QZOVOutline *o = nullptr;
        // Only the points go on to the outline, as from the glyph
        // repository: the passing record's contour table needs no analysis.
        rwb_change_flags(rec, RWB_RANGES_ONLY, 1);
        // When the fill fails, o stays null and the record is still deleted below.
        if (ftFillRecord(face, FT_UInt(charIndex), rec)) {
            rwb_set_unit(rec, int(face->units_per_EM));
            o = QZOVOutline::fromRecord(rec);
        }
        rwb_delete(&rec);
        return o;
    }

    QZOVGlyphImage *image(int fontIndex, int charIndex, int pixelWidth, int pixelHeight, unsigned flags) override
    {
        last = {pixelWidth, pixelHeight, 0, 0, flags};
        ++imageCalls;
        bitmap.clear();
        // The order matters: sizes are checked before the cast to unsigned and the division by
        // pixelWidth below, and the size is set before the load that scales to it.
        // FT_LOAD_NO_BITMAP passes over embedded bitmaps, so the image is rendered from the
        // outline. A refusal leaves bitmap empty.
        if (!hasChar(fontIndex, charIndex) || pixelWidth <= 0 || pixelHeight <= 0
            || FT_Set_Pixel_Sizes(face, FT_UInt(pixelWidth), FT_UInt(pixelHeight)) != 0
            || FT_Load_Glyph(face, FT_UInt(charIndex), FT_LOAD_NO_BITMAP) != 0
            || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return nullptr;
        const FT_Bitmap &b = face->glyph->bitmap;
        // The row distance is used without its sign, which the image gets separately as 1 or -1.
        // With width 5 and pitch 8, row 1 starts at byte 8 and bytes 5 to 7 are skipped as
        // padding.
        const int pitch = b.pitch < 0 ? -b.pitch : b.pitch;
        bitmapWidth = int(b.width);
        bitmapRows = int(b.rows);
        for (int r = 0; r < bitmapRows; ++r)
            for (int c = 0; c < bitmapWidth; ++c)
                bitmap.push_back(b.buffer[size_t(r) * size_t(pitch) + size_t(c)]);
        const double em = face->units_per_EM;
        // The advance is in 64ths of a pixel and is turned back into font units: 1600 at 50 pixels
        // per em of 1000 is 25 pixels, so 500 units. The buffer belongs to the glyph slot and
        // lasts only until the next load.
        return new QZOVGlyphImage(em, double(face->glyph->advance.x) / 64.0 * em / pixelWidth, pixelWidth,
                                  pixelHeight, face->glyph->bitmap_left, face->glyph->bitmap_top, bitmapWidth,
                                  bitmapRows, 8, 8, pitch * 8, b.pitch < 0 ? -1 : 1, b.buffer,
                                  size_t(pitch) * size_t(bitmapRows));
    }

    bool setOutline(int fontIndex, int charIndex, QZOVOutline *o) override
    {
        // A refused call also empties the stored points and notes its index. The outline is only
        // read: coordinates are kept, point types are not, and o is not deleted here.
        stored.clear();
        storedChar = charIndex;
        if (!hasChar(fontIndex, charIndex) || !o)
            return false;
        for (int i = 0; i < o->pointCount(); ++i)
            stored.push_back({o->xArray()[i], o->yArray()[i]});
        return true;
    }

    bool revertGlyph(int fontIndex, int charIndex) override
    {
        // Only the index is noted; points stored by setOutline stay.
        revertedChar = charIndex;
        return hasChar(fontIndex, charIndex);
    }

    struct Request {
        int pixelWidth = 0, pixelHeight = 0;
        double xScale = 0, yScale = 0;
        unsigned flags = 0;
    };

    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    bool cff = false;
    bool withOutlines = true;
    Request last;
    int outlineCalls = 0;
    int imageCalls = 0;
    // FreeType's last rendered bitmap, row by row without padding.
    std::vector<uint8_t> bitmap;
    // Written only by a successful render, while bitmap is emptied at each image() call.
    int bitmapWidth = 0, bitmapRows = 0;
    std::vector<std::pair<float, float>> stored;
    // -2 is neither a glyph index nor the -1 that charIndex returns, so an untouched field can be
    // told from a call with either.
    int storedChar = -2;
    int revertedChar = -2;
};
