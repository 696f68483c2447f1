// Listings of 'name', 'OS/2' and 'post'.
#include "ttdump.h"

#include "sfntcmap.h"
#include "sfntfile.h"
#include "sfntname.h"
#include "sfntnum.h"
#include "sfntos2.h"
#include "ttcmaplookup.h"
#include "ttlines.h"
#include "ttreaders.h"

#include <cstdlib>
#include <cstring>

namespace {

const char *platformName(uint16_t platform)
{
    static const char *const names[4] = {"Apple Unicode", "Macintosh", "ISO", "Microsoft"};
    return platform < 4 ? names[platform] : "";
}

const char *encodingName(uint16_t platform, uint16_t encoding)
{
    static const char *const mac[33] = {
        "Roman",   "Japanese", "Chinese",  "Korean",  "Arabic",   "Hebrew",     "Greek",      "Russian",  "RSymbol",
        "Devanagari", "Gurmukhi", "Gujarati", "Oriya", "Bengali", "Tamil",      "Telugu",     "Kannada",  "Malayalam",
        "Sinhalese", "Burmese", "Khmer",    "Thai",    "Laotian",  "Georgian",   "Armenian",   "Sim. Chin.", "Tibetan",
        "Mongolian", "Geezo",   "Slavic",   "Vietnamese", "Sindhi", "Uninterp"};
    static const char *const iso[3] = {"7-bit ASCII", "ISO 10646", "ISO 8859-1"};
    static const char *const windows[2] = {"Undefined", "UGL"};
    if (platform == 1 && encoding < 33)
        return mac[encoding];
    if (platform == 2 && encoding < 3)
        return iso[encoding];
    if (platform == 3 && encoding < 2)
        return windows[encoding];
    return "";
}

const char *nameIdName(uint16_t nameID)
{
    static const char *const names[8] = {"Copyright Notice", "Font Family Name", "Font Subfamily Name", "Unique Name",
                                         "Font Full Name",   "Version",          "PostScript Name",     "Trademark"};
    return nameID < 8 ? names[nameID] : "";
}

double fixed(uint32_t v)
{
    double d;
    SfntFixedToDouble(int32_t(v), &d);
    return d;
}

} // namespace

uint16_t ttdumpName(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("name"), &entry))
        return 11;
    NameTable *t = nullptr;
    const SfntStatus st = SfntExtIntName(entry->data, entry->length, &t);
    FILE *f = st ? nullptr : fopen(path, "a+");
    if (!f) {
        SfntFreeName(&t);
        return st ? st : 10;
    }
    ttBanner(f, 40, "   ********* 'name' - naming table ********", entry);
    ttLine(f, "   Format selector:        %d", int(t->format));
    ttLine(f, "   Number of NameRecords:  %d", int(t->count));
    ttNewline(f);
    for (uint16_t i = 0; t->records && i < t->count; ++i) {
        NameRecord &r = t->records[i];
        ttLine(f, "   Index:  Length:  PlatformID:       EncodingID:   LanguageID:   NameID:");
        ttRule(f, '-', 86);
        ttLine(f, "   %2d      %4d     %2d, %-13s %2d, %-11s %4d        %2d, %s", int(i), int(r.length),
               int(r.platformID), platformName(r.platformID), int(r.encodingID),
               encodingName(r.platformID, r.encodingID), int(r.languageID), int(r.nameID), nameIdName(r.nameID));
        ttNewline(f);
        ttLine(f, "    ASCII:");
        ttFragment(f, "    ");
        // The codec holds two-byte text in host order; the listing shows the
        // bytes as the table stores them.
        if (SfntNameIsUnicodeRecord(r.platformID, r.encodingID, r.languageID))
            for (uint32_t k = 0; k + 1 < r.length; k += 2) {
                uint16_t unit;
                memcpy(&unit, r.string + k, 2);
                r.string[k] = uint8_t(unit >> 8);
                r.string[k + 1] = uint8_t(unit);
            }
        for (uint32_t k = 0; r.string && k < r.length; ++k) {
            const uint8_t c = r.string[k];
            if (c >= 0x80)
                fprintf(f, "\\x%02x", unsigned(c));
            else if (c)
                fputc(c, f);
        }
        ttNewline(f);
        ttNewline(f);
        ttFragment(f, "    HEX:");
        for (uint32_t k = 0; r.string && k < r.length; ++k) {
            if (k % 32 == 0) {
                ttNewline(f);
                ttFragment(f, "   ");
            }
            fprintf(f, k % 4 == 0 ? " %02x" : "%02x", unsigned(r.string[k]));
        }
        ttNewline(f);
        ttNewline(f);
    }
    ttNewline(f);
    ttNewline(f);
    SfntFreeName(&t);
    return ttClose(f, 0);
}

uint16_t ttdumpOS2(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("OS/2"), &entry))
        return 12;
    Os2Record *o = nullptr;
    const SfntStatus st = SfntExtIntOs2(entry->data, entry->length, &o);
    if (st)
        return st;
    FILE *f = fopen(path, "a+");
    if (!f) {
        SfntFreeOs2(&o);
        return 10;
    }
    ttBanner(f, 45, "   * 'OS/2' - OS/2 and Windows specific metrix *", entry);
    ttLine(f, "   Version:            %6d", int(o->version));
    ttLine(f, "   AvgCharWidth:       %6d", int(o->xAvgCharWidth));
    ttLine(f, "   WeightClass:        %6d", int(o->usWeightClass));
    ttLine(f, "   WidthClass:         %6d", int(o->usWidthClass));
    ttLine(f, "   FsType:             %6d", int(int16_t(o->fsType)));
    ttLine(f, "   SubscriptXSize:     %6d", int(o->ySubscriptXSize));
    ttLine(f, "   SubscriptYSize:     %6d", int(o->ySubscriptYSize));
    ttLine(f, "   SubscriptXOffset:   %6d", int(o->ySubscriptXOffset));
    ttLine(f, "   SubscriptYOffset:   %6d", int(o->ySubscriptYOffset));
    ttLine(f, "   SuperscriptXSize:   %6d", int(o->ySuperscriptXSize));
    ttLine(f, "   SuperscriptYSize:   %6d", int(o->ySuperscriptYSize));
    ttLine(f, "   SuperscriptXOffset: %6d", int(o->ySuperscriptXOffset));
    ttLine(f, "   SuperscriptYOffset: %6d", int(o->ySuperscriptYOffset));
    ttLine(f, "   StrikeOutSize:      %6d", int(o->yStrikeoutSize));
    ttLine(f, "   StrikeOutPosition:  %6d", int(o->yStrikeoutPosition));
    ttLine(f, "   FamilyClass [hex]:  %6x", unsigned(int(o->sFamilyClass)));
    static const char *const panose[10] = {
        "   PANOSE.bFamilyType: %6d", "   PANOSE.bSerifStyle: %6d",     "   PANOSE.bWeight:     %6d",
        "   PANOSE.bProportion: %6d", "   PANOSE.bContrast:   %6d",     "   PANOSE.bStrokeVariation:%2d",
        "   PANOSE.bArmStyle:   %6d", "   PANOSE.bLetterform: %6d",     "   PANOSE.bMidline:    %6d",
        "   PANOSE.bXHeight:    %6d"};
    for (int i = 0; i < 10; ++i)
        ttLine(f, panose[i], int(int8_t(o->panose[i])));
    ttLine(f, "   UnicodeRange[0]:    %8.8X", unsigned(o->ulUnicodeRange1));
    ttLine(f, "   UnicodeRange[1]:    %8.8X", unsigned(o->ulUnicodeRange2));
    ttLine(f, "   UnicodeRange[2]:    %8.8X", unsigned(o->ulUnicodeRange3));
    ttLine(f, "   UnicodeRange[3]:    %8.8X", unsigned(o->ulUnicodeRange4));
    ttLine(f, "   VendorID:               %.4s", o->achVendID);
    ttLine(f, "   fsSelection:        %6d", int(o->fsSelection));
    ttLine(f, "   FirstCharIndex:     %6d", int(o->usFirstCharIndex));
    ttLine(f, "   LastCharIndex:      %6d", int(o->usLastCharIndex));
    ttLine(f, "   TypoAscender:       %6d", int(o->sTypoAscender));
    ttLine(f, "   TypoDescender:      %6d", int(o->sTypoDescender));
    ttLine(f, "   TypoLineGap:        %6d", int(o->sTypoLineGap));
    ttLine(f, "   WinAscent:          %6d", int(o->usWinAscent));
    ttLine(f, "   WinDescent:         %6d", int(o->usWinDescent));
    if (o->version >= 1 && o->version <= 4) {
        ttLine(f, "   CodePageRange[0]:   %8.8X", unsigned(o->ulCodePageRange1));
        ttLine(f, "   CodePageRange[1]:   %8.8X", unsigned(o->ulCodePageRange2));
    }
    if (o->version >= 2 && o->version <= 4) {
        ttLine(f, "   xHeight:            %6d", int(o->sxHeight));
        ttLine(f, "   CapHeight:          %6d", int(o->sCapHeight));
        ttLine(f, "   DefaultChar:        %6d", int(o->usDefaultChar));
        ttLine(f, "   BreakChar:          %6d", int(o->usBreakChar));
        ttLine(f, "   MaxContext:         %6d", int(o->usMaxContext));
    }
    ttNewline(f);
    SfntFreeOs2(&o);
    return ttClose(f, 0);
}

namespace {

// The glyph lines of a format 2.0 table. The glyph count, the name indexes
// and the strings are cut to the table; a name index past the strings lists
// an empty name. The codes of every glyph and the string offsets are found
// once, not per glyph.
SfntStatus postNames(FILE *f, const uint8_t *p, uint32_t length, const CmapRawSubtable *format0,
                     const CmapRawSubtable *format4)
{
    uint32_t numGlyphs = length >= 34 ? uint32_t((p[32] << 8) | p[33]) : 0;
    if (34 + 2 * uint64_t(numGlyphs) > length)
        numGlyphs = length >= 34 ? (length - 34) / 2 : 0;
    const uint32_t stringsAt = 34 + 2 * numGlyphs;
    auto *codes = static_cast<uint16_t *>(malloc(65536 * sizeof(uint16_t)));
    auto *quickDraw = static_cast<int16_t *>(malloc(65536 * sizeof(int16_t)));
    // At most one string per byte of the area.
    const uint32_t area = length > stringsAt ? length - stringsAt : 0;
    auto *strings = static_cast<uint32_t *>(malloc((area + 1) * sizeof(uint32_t)));
    SfntStatus st = codes && quickDraw && strings ? 0 : SFNT_NO_MEMORY;
    if (!st && format4)
        st = SfntCmapFormat4GlyphCodes(format4, codes);
    if (st) {
        free(codes);
        free(quickDraw);
        free(strings);
        return st;
    }
    for (uint32_t g = 0; g < 65536; ++g)
        quickDraw[g] = -1;
    for (int c = 255; format0 && format0->data && c >= 0; --c)
        if (uint32_t(c) < format0->dataLength)
            quickDraw[format0->data[c]] = int16_t(c);
    uint32_t stringCount = 0;
    for (uint32_t at = stringsAt; at < length && at + 1 + p[at] <= length; at += 1 + p[at])
        strings[stringCount++] = at;

    ttLine(f, "   GlyphInd QuickDraw   UGL    PSInd    PSName ");
    ttRule(f, '-', 44);
    for (uint32_t g = 0; g < numGlyphs; ++g) {
        const int index = (p[34 + 2 * g] << 8) | p[35 + 2 * g];
        const unsigned ugl = g != 0 && format4 ? codes[g] : 0xFFFFu;
        if (index < 258) {
            ttLine(f, " %6d    %6d    %6x  %6d  ", int(g), int(quickDraw[g]), ugl, index);
            continue;
        }
        ttFragment(f, " %6d    %6d    %6x  %6d     ", int(g), int(quickDraw[g]), ugl, index);
        const uint32_t k = uint32_t(index - 258);
        if (k < stringCount)
            fwrite(p + strings[k] + 1, 1, p[strings[k]], f);
        ttNewline(f);
    }
    ttNewline(f);
    free(codes);
    free(quickDraw);
    free(strings);
    return 0;
}

} // namespace

uint16_t ttdumpPost(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("cmap"), &entry))
        return 9;
    CmapRawTable *cmap = nullptr;
    SfntStatus st = SfntExtIntCmapSubtables(entry->data, entry->length, &cmap);
    if (st) {
        SfntFreeCmapSubtables(&cmap);
        return st;
    }
    // The last format 0 subtable gives the Macintosh codes; a format 4 one
    // says that Unicode values are looked up, in the first of them.
    const CmapRawSubtable *format0 = nullptr, *format4 = nullptr;
    for (uint16_t i = 0; cmap->subtables && i < cmap->numTables; ++i) {
        const CmapRawSubtable &s = cmap->subtables[i];
        if (s.format == 0)
            format0 = &s;
        if (s.format == 4 && !format4)
            format4 = &s;
    }
    if (!SfntFindTable(font, SfntStringToTag("post"), &entry)) {
        SfntFreeCmapSubtables(&cmap);
        return 2;
    }
    PostHeader *h = nullptr;
    st = SfntPostHeaderDecode(entry->data, &h, entry->length);
    FILE *f = st ? nullptr : fopen(path, "a+");
    if (!f) {
        SfntPostHeaderFree(&h);
        SfntFreeCmapSubtables(&cmap);
        return st ? st : 10;
    }
    ttBanner(f, 40, "   **** 'post' - PostScript information ***", entry);
    ttLine(f, "   FormatType:         %10.4f", fixed(h->version));
    ttLine(f, "   ItalicAngle:        %10.4f", fixed(uint32_t(h->italicAngle)));
    ttLine(f, "   underlinePosition:  %10d", int(h->underlinePosition));
    ttLine(f, "   underlineThickness: %10d", int(h->underlineThickness));
    ttLine(f, "   isFixedPitch:       %10d", int(h->isFixedPitch));
    ttLine(f, "   minMemType42:       %10d", int(h->minMemType42));
    ttLine(f, "   maxMemType42:       %10d", int(h->maxMemType42));
    ttLine(f, "   minMemType1:        %10d", int(h->minMemType1));
    ttLine(f, "   maxMemType1:        %10d", int(h->maxMemType1));
    ttNewline(f);
    if (h->version == 0x00020000)
        st = postNames(f, entry->data, entry->length, format0, format4);
    else if (h->version == 0x00010000 || h->version == 0x00030000)
        ttNewline(f);
    else {
        ttLine(f, "   Format %10.4f not implemented yet !", fixed(h->version));
        ttNewline(f);
    }
    SfntPostHeaderFree(&h);
    SfntFreeCmapSubtables(&cmap);
    return ttClose(f, st);
}
