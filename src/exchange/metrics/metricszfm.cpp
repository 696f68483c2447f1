/*
 * Writes the metrics of one font as a text file of keyword lines, with lengths scaled to 15000
 * units per em. ttf2zfm opens the file, decodes head, OS/2, hhea, name and post and hands them to
 * writeLines, which leaves out the lines of an absent table. Heights and underline values come
 * from the boxes of H, 5, x and the underscore: glyphOfCode finds the glyph through the cmap, then
 * boundsFromGlyf or boundsFromCff reads its box. One BoundsCache serves the box lookups of a file;
 * the public single lookups run without one.
 */
#include "metricszfm.h"

#include "cffbuild.h"
#include "cffglyphbox.h"
#include "fontnamesplit.h"
#include "sfntcmap.h"
#include "sfnthead.h"
#include "sfntnum.h"
#include "sfntos2.h"
#include "ttcmapreverse.h"
#include "ttreaders.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The bytes stay with the font. On a null result *length is left as it was, so it may be read only
// after a non-null one.
const uint8_t *tableOf(SfntFont *font, const char *tag, uint32_t *length)
{
    SfntTableEntry *e = nullptr;
    if (!font || !font->directory || !SfntFindTable(font, SfntStringToTag(tag), &e) || !e->data)
        return nullptr;
    *length = e->length;
    return e->data;
}

// Rounded half away from zero, in extended precision.
long rounded(long double x) { return x < 0 ? long(x - 0.5L) : long(x + 0.5L); }

// With 1000 units per em the scale is 15 and 700 gives 10500; with 2048 it is 7.32421875 and 1466
// gives 10737 (10737.3 rounded).
struct Scaler {
    float scale;
    long operator()(double v) const { return rounded((long double)v * scale); }
};

// Windows platform, Unicode BMP encoding, US English. A record without a string is refused here,
// so the callers can walk the string without a test of their own.
bool isTarget(const NameRecord &r, int nameId)
{
    return r.platformID == 3 && r.encodingID == 1 && r.languageID == 0x409 && r.nameID == nameId && r.string;
}

// A warning of a decoder (8000 and up) is no failure.
SfntStatus failure(SfntStatus s) { return SfntFailed(s) ? s : 0; }

void printError(int status) { printf(">>> ERROR: during processing ! (%d) \n\n", status); }

// What one ZFM file's ten box lookups would decode again each time: the
// cmap subtables (with their status) and the CFF reader. Every lookup still
// reads maxp and head and prints its own messages.
struct BoundsCache {
    // Set once the cmap has been decoded, whether or not that worked: a failed decode is not
    // repeated, but its status is reported at each lookup.
    bool cmapRead = false;
    SfntStatus cmapStatus = 0;
    CmapRawTable *cmap = nullptr;
    bool cffRead = false;
    int cffStatus = 0;
    CffBuildContext *cff = nullptr;
    // Releases what the lookups left in the cache. It is handed round by pointer, as a copy would
    // free the same blocks a second time.
    ~BoundsCache()
    {
        SfntFreeCmapSubtables(&cmap);
        cffBuildClose(&cff);
    }
};

// What both box variants share: maxp's glyph count, head's loca format and
// the glyph of the code. False when the glyph cannot be had.
bool glyphOfCode(SfntFont *font, int code, uint32_t *numGlyphs, int *locFormat, bool glyf, int *glyph,
                 BoundsCache *cache)
{
    uint32_t length = 0;
    *numGlyphs = 65536;
    *locFormat = 0;
    // Without maxp or head the defaults above hold: 65536 glyphs, which lets any 16-bit glyph id
    // through, and the short loca format. A table that is present but fails to decode ends the
    // lookup instead.
    if (const uint8_t *d = tableOf(font, "maxp", &length)) {
        MaxpRecord *maxp = nullptr;
        const SfntStatus s = failure(SfntExtIntMaxp(d, &maxp, length));
        if (s == 0 && maxp)
            *numGlyphs = maxp->numGlyphs;
        // Freed before the status is acted on, so that both ways out release it.
        SfntFreeMaxp(&maxp);
        if (s) {
            printError(s);
            return false;
        }
    } else {
        printf("Warning: cannot get MAXP Table !!!\n");
    }
    if (const uint8_t *d = tableOf(font, "head", &length)) {
        HeadRecord *head = nullptr;
        const SfntStatus s = failure(SfntExtIntHead(d, length, &head));
        if (s == 0 && head)
            *locFormat = head->indexToLocFormat;
        SfntFreeHead(&head);
        if (s) {
            printError(s);
            return false;
        }
    } else {
        printf("Warning: cannot get Font Header Table !!!\n");
    }
    // Tests only that the two tables are there; boundsFromGlyf fetches them again and relies on
    // this test when it uses the pointers.
    if (glyf) {
        if (!tableOf(font, "glyf", &length)) {
            printf("Warning: cannot get GLYPH_DATA_TABLE  !!!\n");
            return false;
        }
        if (!tableOf(font, "loca", &length)) {
            printf("Warning: cannot get LOCA Table !!!\n");
            return false;
        }
    }
    const uint8_t *d = tableOf(font, "cmap", &length);
    if (!d)
        return false;
    CmapRawTable *cmap = nullptr;
    SfntStatus s = 0;
    if (cache && cache->cmapRead) {
        cmap = cache->cmap;
        s = cache->cmapStatus;
    } else {
        s = failure(SfntExtIntCmapSubtables(d, length, &cmap));
    }
    // The reverse lookup works on format 4, so a cmap without such a subtable gives no glyph.
    bool format4 = false;
    for (uint16_t i = 0; s == 0 && cmap && cmap->subtables && i < cmap->numTables; ++i)
        format4 = format4 || cmap->subtables[i].format == 4;
    if (s)
        printError(s);
    else if (format4)
        *glyph = SfntCmapFormat4Reverse(cmap, uint16_t(code));
    // With a cache the subtables pass to it and live until its destructor runs; freeing them here
    // would leave the next lookup a dangling pointer. Without one, this call is their only user.
    if (cache) {
        cache->cmapRead = true;
        cache->cmapStatus = s;
        cache->cmap = cmap;
    } else {
        SfntFreeCmapSubtables(&cmap);
    }
    // The cast turns a negative glyph into a huge number, so one comparison covers both ends of
    // the range. *glyph counts only when the result is true.
    return s == 0 && format4 && uint32_t(*glyph) < *numGlyphs;
}

// Numbers in a font file are big-endian: the bytes 01 02 give 258. The caller has to check the
// length first.
uint32_t be16At(const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32At(const uint8_t *p) { return be16At(p) << 16 | be16At(p + 2); }

void nameLine(FILE *f, const NameStrings *names, int nameId, const char *keyword)
{
    zfm_print_name(names, nameId, keyword, f);
}

// The reference glyph lines: the value line when the glyph is found, else
// the default line (with its note for the underscore lines).
int boundsFromGlyf(SfntFont *font, int code, double box[4], BoundsCache *cache);
// Declared ahead because Bounds::of calls them; the definitions stand in the second unnamed
// namespace below, which is the same one within a source file.
int boundsFromCff(SfntFont *font, int code, double box[4], BoundsCache *cache);

// A cffMode of 1 takes the box from the CFF outlines, other values take it from glyf.
struct Bounds {
    int cffMode;
    SfntFont *font;
    BoundsCache *cache;
    int of(int code, double box[4]) const
    {
        return cffMode == 1 ? boundsFromCff(font, code, box, cache) : boundsFromGlyf(font, code, box, cache);
    }
};

void writeLines(FILE *f, const Bounds &bounds, const Scaler &scaled, const HeadRecord *head, const Os2Record *os2,
                const HheaRecord *hhea, const NameStrings *name, const PostHeader *post)
{
    // n1 and n2 are filled for FullName and used again for FondName; both places depend on name
    // being there.
    char n1[kZfmNameSize], n2[kZfmNameSize], n6[kZfmNameSize], split[kZfmNameSize];
    double box[4];
    // Has to match the order in which boundsFromGlyf and boundsFromCff fill the box: both x edges,
    // then both y edges.
    enum { XMIN, XMAX, YMIN, YMAX };
    if (name) {
        nameLine(f, name, 0, "Copyright");
        nameLine(f, name, 0, "Notice");
    }
    if (head) {
        // The revision is a 16.16 fixed-point number: 0x00018000 prints as Version 1.5000.
        double revision = 0;
        SfntFixedToDouble(int32_t(head->fontRevision), &revision);
        fprintf(f, "Version %6.4f\n", revision);
    }
    if (name) {
        nameLine(f, name, 6, "FontName");
        // nameLine writes nothing for a name the font lacks, but a copy is then an empty string
        // and its line is written all the same.
        zfm_copy_name(name, 1, "FullName", n1);
        zfm_copy_name(name, 2, "FullName", n2);
        fprintf(f, "FullName %s %s\n", n1, n2);
        fprintf(f, "Weight %s \n", n2);
    }
    if (post)
        fprintf(f, post->isFixedPitch ? "IsFixedPitch true\n" : "IsFixedPitch false\n");
    // The top edge of H, the same value as CapHeight below, whereas Descender comes from OS/2. An
    // H without an outline counts as found and gives 0, not the default.
    if (bounds.of('H', box))
        fprintf(f, "Ascender %ld\n", scaled(box[YMAX]));
    else
        fprintf(f, "Ascender 10000\n");
    if (os2)
        fprintf(f, "Descender %ld\n", scaled(os2->sTypoDescender));
    if (post) {
        fprintf(f, "UnderlinePosition %ld\n", scaled(post->underlinePosition));
        fprintf(f, "UnderlineThickness %ld\n", scaled(post->underlineThickness));
    }
    fprintf(f, "Bodysize 15000\n");
    const struct {
        int code;
        const char *keyword;
    } heights[] = {{'H', "CapHeight"}, {'5', "FigureSize"}, {'x', "XHeight"}};
    // Each line makes its own lookup, so H is looked up again here; the cache spares a second
    // decode.
    for (const auto &h : heights) {
        if (bounds.of(h.code, box))
            fprintf(f, "%s %ld\n", h.keyword, scaled(box[YMAX]));
        else
            fprintf(f, "%s 10000\n", h.keyword);
    }
    if (name) {
        zfm_copy_name(name, 6, "MacFileName", n6);
        FontNameSplit(split, n6);
        fprintf(f, "MacFileName %s\n", split);
        fprintf(f, "FondName %s%s\n", n1, n2);
    }
    // Style flags are not a length, so they bypass the scaler.
    if (head)
        fprintf(f, "MacStyle %d\n", int(head->macStyle));
    if (os2) {
        fprintf(f, "FondAscender %ld\n", scaled(os2->sTypoAscender));
        fprintf(f, "FondDescender %ld\n", scaled(os2->sTypoDescender));
        fprintf(f, "FondLeading %ld\n", scaled(os2->sTypoLineGap));
    }
    if (name)
        nameLine(f, name, 1, "FaceName");
    // Integer division: 400 gives 4, 650 gives 6.
    if (os2)
        fprintf(f, "PCWeight %d\n", os2->usWeightClass / 100);
    fprintf(f, "PitchAndFamily Dontcare\n");
    if (os2) {
        fprintf(f, "SubScript %ld\n", scaled(os2->ySubscriptYOffset));
        fprintf(f, "SubScriptSize %ld\n", scaled(os2->ySubscriptYSize));
        fprintf(f, "SubscriptXSize %ld\n", scaled(os2->ySubscriptXSize));
        fprintf(f, "SuperScript %ld\n", scaled(os2->ySuperscriptYOffset));
        fprintf(f, "SuperScriptSize %ld\n", scaled(os2->ySuperscriptYSize));
        fprintf(f, "SuperscriptXSize %ld\n", scaled(os2->ySuperscriptXSize));
    }
    // The underscore lines; the middle of the stroke is taken in real
    // numbers (a box of the CFF reader need not be whole).
    const struct {
        // 0 is the middle of the stroke, 1 its thickness, 2 the middle lowered by three
        // thicknesses, which places the lower line of a double underline.
        int kind;
        const char *keyword;
        // Written as it stands, without the scaler, so it has to be in the units of the file.
        const char *fallback;
    } underscores[] = {
        {0, "UnderlineOffset", "10000"},          {1, "UnderlineWidth", "100"},
        {0, "DoubleUpperUnderlineOffset", "-1591"}, {1, "DoubleUpperUnderlineWidth", "792"},
        {2, "DoubleLowerUnderlineOffset", "-5103"}, {1, "DoubleLowerUnderlineWidth", "100"},
    };
    for (const auto &u : underscores) {
        if (bounds.of('_', box)) {
            // For an underscore from -150 to -100 at scale 15, sum is -250 and width 50: kind 0
            // gives -250 * 15 / 2 = -1875, kind 1 gives 750, and kind 2 gives (-125 - 150) * 15 =
            // -4125.
            const double sum = box[YMAX] + box[YMIN], width = box[YMAX] - box[YMIN];
            const long v = u.kind == 0   ? rounded((long double)sum * scaled.scale / 2)
                           : u.kind == 1 ? scaled(width)
                                         : scaled(sum / 2 - 3 * width);
            fprintf(f, "%s %ld\n", u.keyword, v);
        } else {
            // The note goes to standard error; the line itself still gets its default, so the six
            // underscore lines are there either way.
            fprintf(stderr, "underscore not found, using default %s\n", u.keyword);
            fprintf(f, "%s %s\n", u.keyword, u.fallback);
        }
    }
    if (os2) {
        fprintf(f, "StrikeOutOffset %ld\n", scaled(os2->yStrikeoutPosition));
        fprintf(f, "StrikeOutWidth %ld\n", scaled(os2->yStrikeoutSize));
        fprintf(f, "InternalLeading %ld\n", scaled(os2->sTypoLineGap));
        fprintf(f, "ExternalLeading %ld\n", scaled(os2->sTypoLineGap));
    }
    if (post)
        fprintf(f, "Slant %ld\n", rounded((long double)post->italicAngle * 10 / 65535));
    if (name) {
        nameLine(f, name, 1, "FontFamilyName");
        nameLine(f, name, 1, "FamilyName");
        nameLine(f, name, 2, "SubfamilyName");
        nameLine(f, name, 3, "TrueTypeID");
    }
    if (os2) {
        // Made unsigned before the split, so that a set top bit cannot give a negative class:
        // 0x0805 prints as 8 5.
        const uint16_t family = uint16_t(os2->sFamilyClass);
        fprintf(f, "WidthClass %d\n", int(os2->usWidthClass));
        fprintf(f, "FamilyClass %d %d\n", family >> 8, family & 0xFF);
        fprintf(f, "Panose");
        for (uint8_t b : os2->panose)
            fprintf(f, " %d", int(int8_t(b)));
        fprintf(f, "\n");
        // The vendor tag has four bytes and no terminator; the fifth byte ends it for %s.
        char vendor[5] = {0, 0, 0, 0, 0};
        memcpy(vendor, os2->achVendID, 4);
        fprintf(f, "VendID %s\n", vendor);
        fprintf(f, "TypoAscender %ld\n", scaled(os2->sTypoAscender));
        fprintf(f, "TypoDescender %ld\n", scaled(os2->sTypoDescender));
        fprintf(f, "TypoLineGap %ld\n", scaled(os2->sTypoLineGap));
    }
    if (hhea) {
        fprintf(f, "AscenderHHEA %ld\n", scaled(hhea->ascender));
        fprintf(f, "DescenderHHEA %ld\n", scaled(hhea->descender));
        fprintf(f, "LineGapHHEA %ld\n", scaled(hhea->lineGap));
    }
    // A size in pixels, hence not scaled.
    if (head)
        fprintf(f, "LowestRecPpem %d\n", int(head->lowestRecPPEM));
    if (os2) {
        fprintf(f, "XavgCharWidth %ld\n", scaled(os2->xAvgCharWidth));
        fprintf(f, "WinAscent %ld\n", scaled(os2->usWinAscent));
        fprintf(f, "WinDescent %ld\n", scaled(os2->usWinDescent));
        fprintf(f, "FsType %d\n", int(int16_t(os2->fsType)));
    }
}

} // namespace

// Writes one line for each matching record and none without a match. The string is read byte by
// byte up to its 0, and bytes from 0x80 on become a blank, which keeps the line ASCII without
// changing its length.
void zfm_print_name(const NameStrings *names, int nameId, const char *keyword, FILE *file)
{
    for (uint32_t i = 0; names && names->records && i < names->count; ++i) {
        const NameRecord &r = names->records[i];
        if (!isTarget(r, nameId))
            continue;
        fprintf(file, "%s ", keyword);
        for (const uint8_t *p = r.string; *p; ++p)
            fputc(*p >= 0x80 ? ' ' : *p, file);
        fputc('\n', file);
    }
}

// Takes the last matching record, where zfm_print_name writes them all. buffer has to offer
// kZfmNameSize bytes.
void zfm_copy_name(const NameStrings *names, int nameId, const char *, char *buffer)
{
    // Set first, so that without a match the caller still gets a string it can print.
    buffer[0] = '\0';
    const NameRecord *last = nullptr;
    for (uint32_t i = 0; names && names->records && i < names->count; ++i)
        if (isTarget(names->records[i], nameId))
            last = &names->records[i];
    if (!last)
        return;
    // The loop stops one short of the buffer size to leave a place for the closing 0; a longer
    // name is cut.
    int n = 0;
    for (const uint8_t *p = last->string; *p && n < kZfmNameSize - 1; ++p)
        buffer[n++] = char(*p >= 0x80 ? ' ' : *p);
    buffer[n] = '\0';
}

namespace {

// Returns 1 with the box in font units, or 0 with the box all zero.
int boundsFromGlyf(SfntFont *font, int code, double box[4], BoundsCache *cache)
{
    box[0] = box[1] = box[2] = box[3] = 0;
    uint32_t numGlyphs = 0;
    int locFormat = 0, glyph = 0;
    if (!glyphOfCode(font, code, &numGlyphs, &locFormat, true, &glyph, cache))
        return 0;
    uint32_t locaLength = 0, glyfLength = 0;
    const uint8_t *loca = tableOf(font, "loca", &locaLength);
    const uint8_t *glyf = tableOf(font, "glyf", &glyfLength);
    // An extent takes the glyph's own entry and the next one: glyph 5 in the short format reads
    // bytes 10 to 13, so loca needs (5 + 2) * 2 = 14 bytes.
    const uint32_t width = locFormat == 1 ? 4 : 2;
    if (uint64_t(glyph + 2) * width > locaLength)
        return 0;
    // A short entry holds half the offset: 0x0100 stands for byte 512.
    const uint32_t from = width == 4 ? be32At(loca + glyph * 4) : be16At(loca + glyph * 2) * 2;
    const uint32_t to = width == 4 ? be32At(loca + glyph * 4 + 4) : be16At(loca + glyph * 2 + 2) * 2;
    // Equal offsets mean a glyph without an outline, such as a space: it is found, with a zero
    // box.
    if (from == to)
        return 1;
    // The glyph header takes 10 bytes, so a range that is reversed, past the table or shorter than
    // that is refused before a byte is read.
    if (from > to || to > glyfLength || to - from < 10)
        return 0;
    // After the contour count the header stores xMin, yMin, xMax, yMax, while the box wants both x
    // edges first, hence the order 0, 2, 1, 3. int16_t restores the sign: 0xFF9C is -100.
    const uint8_t *g = glyf + from;
    box[0] = int16_t(be16At(g + 2));
    box[2] = int16_t(be16At(g + 4));
    box[1] = int16_t(be16At(g + 6));
    box[3] = int16_t(be16At(g + 8));
    return 1;
}

// Gives the same results as boundsFromGlyf, but the edges may be fractions, which is why the boxes
// are double.
int boundsFromCff(SfntFont *font, int code, double box[4], BoundsCache *cache)
{
    box[0] = box[1] = box[2] = box[3] = 0;
    uint32_t numGlyphs = 0, length = 0;
    int locFormat = 0, glyph = 0;
    if (!glyphOfCode(font, code, &numGlyphs, &locFormat, false, &glyph, cache))
        return 0;
    const uint8_t *cff = tableOf(font, "CFF ", &length);
    if (!cff)
        return 0;
    float xMin, xMax, yMin, yMax;
    if (!cache) {
        if (cffGlyphToOutline(cff, length, glyph, &xMin, &xMax, &yMin, &yMax) != 0)
            return 0;
    } else {
        // Marked as read before the outcome is known, so a table that does not open is tried once
        // per cache.
        if (!cache->cffRead) {
            cache->cffRead = true;
            cache->cffStatus = cffBuildOpen(cff, length, &cache->cff);
        }
        // The order matters: the reader is asked for its glyph count only if it opened, and a
        // glyph is loaded only if it is within that count.
        if (cache->cffStatus || glyph >= cffBuildGlyphCount(cache->cff) || cffBuildLoadGlyph(cache->cff, glyph))
            return 0;
        const CffGlyphMetrics *m = cffBuildGlyphMetrics(cache->cff);
        xMin = m->left;
        xMax = m->right;
        yMin = m->bottom;
        yMax = m->top;
    }
    box[0] = xMin;
    box[1] = xMax;
    box[2] = yMin;
    box[3] = yMax;
    return 1;
}

} // namespace

// With a null cache the lookup frees the cmap subtables itself, so nothing outlives the call.
int glyph_bounds_from_glyf(SfntFont *font, int code, double box[4]) { return boundsFromGlyf(font, code, box, nullptr); }

int glyph_bounds_from_cff(const char *, SfntFont *font, int code, double box[4])
{
    return boundsFromCff(font, code, box, nullptr);
}

void ttf2zfm(int cffMode, const char *fontFile, SfntFont *font, const char *path, int *status)
{
    *status = 0;
    std::string target = path ? path : "";
    struct stat st;
    // A file of the given name is kept: if a.zfm exists, the output goes to a.zfm_1. This is the
    // only other name tried.
    if (!target.empty() && stat(target.c_str(), &st) == 0) {
        const std::string other = target + "_1";
        fprintf(stderr, "ttf2zfm: %s exists already, trying to create %s\n", target.c_str(), other.c_str());
        target = other;
    }
    // An empty or null path takes the same way as a failed open: status 1 and no file.
    FILE *f = target.empty() ? nullptr : fopen(target.c_str(), "w+");
    if (!f) {
        fprintf(stderr, " ttf2zfm: failed to open %s\n", target.c_str());
        *status = 1;
        return;
    }
    fprintf(stderr, "\n\nttf2zfm: created zfm file %s\n", target.c_str());
    fprintf(f, "StartFontMetrics\n");
    HeadRecord *head = nullptr;
    Os2Record *os2 = nullptr;
    HheaRecord *hhea = nullptr;
    NameStrings *name = nullptr;
    PostHeader *post = nullptr;
    // Holds the first decode failure. Once it is set, the steps below neither decode nor warn.
    SfntStatus failed = 0;
    uint32_t length = 0;
    const uint8_t *d = nullptr;
    if (!(d = tableOf(font, "head", &length)))
        printf("Warning: cannot get Font Header Table !!!\n");
    else
        failed = failure(SfntExtIntHead(d, length, &head));
    // An absent table only warns and leaves its record null, for which writeLines drops the lines;
    // a table that fails to decode stops the chain.
    if (!failed && !(d = tableOf(font, "OS/2", &length)))
        printf("Warning: cannot get OS/2 Table !!!\n");
    else if (!failed)
        failed = failure(SfntExtIntOs2(d, length, &os2));
    if (!failed && !(d = tableOf(font, "hhea", &length)))
        printf("Warning: cannot get HHEA Table !!!\n");
    else if (!failed)
        failed = failure(SfntExtIntHhea(d, length, &hhea));
    if (!failed && !(d = tableOf(font, "name", &length)))
        printf("Warning: cannot get NAME Table !!!\n");
    else if (!failed)
        failed = failure(SfntNameTableDecode(d, length, &name));
    if (!failed && !(d = tableOf(font, "post", &length)))
        printf("Warning: cannot get POST Table !!!\n");
    else if (!failed)
        failed = failure(SfntPostHeaderDecode(d, &post, length));
    if (!failed) {
        // No head, or a head of unitsPerEm 0: scale 1 rather than a division by zero.
        const Scaler scaled{head && head->unitsPerEm ? 15000.0f / float(head->unitsPerEm) : 1.0f};
        // Lives only in this block, so what the box lookups decoded is released as soon as the
        // lines are written.
        BoundsCache cache;
        writeLines(f, Bounds{cffMode, font, &cache}, scaled, head, os2, hhea, name, post);
    } else {
        printError(failed);
        *status = failed;
    }
    // Written after a failure too: the file then has only its first and last line, and *status
    // carries the error.
    fprintf(f, "EndFontMetrics\n");
    fclose(f);
    // Both outcomes pass here; records the chain did not reach are still null from their
    // declaration.
    SfntFreeHead(&head);
    SfntFreeOs2(&os2);
    SfntFreeHhea(&hhea);
    SfntFreeName(&name);
    SfntPostHeaderFree(&post);
}
