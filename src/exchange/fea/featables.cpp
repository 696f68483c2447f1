// The GDEF, BASE and name sections that close the feature file.
#include "feaframe.h"
#include "feawriter.h"

#include "layoutcoverage.h"
#include "sfntbase.h"
#include "sfntgdef.h"
#include "sfntname.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Indexed by GDEF class value; entry 0 only fills the place of class 0, which is not written.
const char *const kGlyphClassNames[5] = {"", "SIMPLE", "LIGATURES", "MARKS", "COMPONENT"};

// Uses the silent feaGlyphSayable because dumpGDEF2fea has already asked feaGlyphWritable about
// these glyphs, which says the loss. It is called only for a class with at least one glyph left,
// so the list is not empty.
void gdefClass(FILE *file, const ExpandedClassDef *e, int c, const FeaGlyphs &glyphs)
{
    fprintf(file, "@%s = [", kGlyphClassNames[c]);
    int items = 1; // the opening counts as one
    for (int32_t i = 0; i < e->numGIDs; ++i) {
        if (e->pClassValues[i] != c || !feaGlyphSayable(glyphs, e->pGIDs[i]))
            continue;
        feaPutGlyph(file, glyphs, e->pGIDs[i]);
        fputc(' ', file);
        // The opening counts, so the first line holds four glyphs (items reaches 5) and later ones
        // five.
        if (++items % 5 == 0)
            fputs("\n        ", file);
    }
    fputs("];\n", file);
}

} // namespace

// The named classes come before the table block because GlyphClassDef refers to them. Each part is
// skipped when its offset is 0, but the block itself is opened and closed in any case.
void dumpGDEF2fea(const GdefTables *gdef, FILE *file, const FeaGlyphs &glyphs)
{
    fputs("#\n# Export of the GDEF table\n#\n\n", file);
    bool occurs[5] = {false, false, false, false, false};
    // Stays null without a class definition, which also suppresses the GlyphClassDef statement
    // below.
    ExpandedClassDef *classes = nullptr;
    if (gdef->glyphClassDefOffset && gdef->glyphClassDef) {
        classes = ExpandClassDefinitionTable(gdef->glyphClassDefFormat, gdef->glyphClassDef, glyphs.count);
        // A class whose glyphs all cannot stand in the file is left out.
        for (int32_t i = 0; classes && i < classes->numGIDs; ++i)
            if (classes->pClassValues[i] >= 1 && classes->pClassValues[i] <= 4
                && feaGlyphWritable(file, glyphs, classes->pGIDs[i]))
                occurs[classes->pClassValues[i]] = true;
        for (int c = 1; classes && c <= 4; ++c)
            if (occurs[c])
                gdefClass(file, classes, c, glyphs);
        fputs("\n\n", file);
    }
    fputs("table GDEF {\n", file);
    if (classes) {
        fputs("    GlyphClassDef ", file);
        // The statement is positional: a missing class leaves its place empty but keeps its
        // separator. With only classes 1 and 3 present it reads "@SIMPLE, , @MARKS, ;".
        for (int c = 1; c <= 4; ++c) {
            if (occurs[c])
                fprintf(file, "@%s", kGlyphClassNames[c]);
            fputs(c < 4 ? ", " : ";\n\n", file);
        }
    }
    FreeExpandedClassDef(&classes);
    char buf[16];
    if (gdef->attachListOffset) {
        int32_t n = 0;
        uint16_t *covered = CoverageGlyphList(&gdef->attachCoverage, &n);
        // The i-th covered glyph belongs to the i-th record, so the shorter count ends the loop: 5
        // covered glyphs and 3 records give at most 3 statements.
        for (int32_t i = 0; i < n && i < gdef->attachGlyphCount; ++i) {
            const GdefAttachPoint &point = gdef->attachPoints[i];
            // The count is tested first so that a glyph without points is not reported as a loss;
            // both tests precede any output of the statement.
            if (!point.pointCount || !feaGlyphWritable(file, glyphs, covered[i]))
                continue; // an Attach statement without points does not compile
            fputs("    Attach ", file);
            feaPutBareGlyph(file, glyphs, covered[i]);
            fputc(' ', file);
            for (uint32_t k = 0; k < point.pointCount; ++k)
                fprintf(file, "%d ", point.pointIndices[k]);
            fputs(";\n", file);
        }
        free(covered);
        fputs("\n", file);
    }
    if (gdef->ligCaretListOffset && gdef->ligCaretList) {
        const GdefLigCaretList &list = *gdef->ligCaretList;
        int32_t n = 0;
        uint16_t *covered = CoverageGlyphList(&list.coverage, &n);
        for (int32_t i = 0; i < n && i < list.ligGlyphCount; ++i) {
            const GdefLigGlyphTable &lig = list.ligGlyphs[i];
            if (!lig.caretCount || !feaGlyphWritable(file, glyphs, covered[i]))
                continue;
            // plain may point into buf, which the next glyph reuses. bare holds a copy and must
            // outlive name, which points into it.
            const char *plain = feaGlyphName(glyphs, covered[i], buf);
            const std::string bare = std::string(feaNameNeedsBackslash(plain) ? "\\" : "") + plain;
            const char *name = bare.c_str();
            switch (lig.caretValues[0].format) {
            case 1:
                fprintf(file, "    LigatureCaretByPos %s ", name);
                // Runs from the last caret to the first. The test comes before the decrement, so
                // the unsigned k stops at 0: three carets give 2, 1, 0.
                for (uint32_t k = lig.caretCount; k-- > 0;)
                    fprintf(file, "%d ", lig.caretValues[k].coordinate);
                fputs(";\n", file);
                break;
            case 2:
                fprintf(file, "    LigatureCaretByIndex %s ", name);
                for (uint32_t k = 0; k < lig.caretCount; ++k)
                    fprintf(file, "%d ", lig.caretValues[k].pointIndex);
                fputs(";\n", file);
                break;
            case 3:
                fprintf(file, "    LigatureCaretByPos %s ", name);
                for (uint32_t k = 0; k < lig.caretCount; ++k)
                    dumpDeviceTable2fea(&lig.caretValues[k].device, file, 0);
                fputs(";\n", file);
                break;
            default: break;
            }
        }
        free(covered);
        fputs("\n", file);
    }
    fputs("} GDEF;\n\n", file);
}

namespace {

// Writes the coordinate and a blank, so that several can follow each other in a script's entry.
// Formats 2 and 3 put their notes on lines of their own first; without the line feeds the
// coordinate would become part of a comment.
void dumpBaseCoordFormatx(const BaseCoordPart &coord, FILE *file)
{
    switch (coord.format) {
    case 1: fprintf(file, "%d ", coord.coordinate); break;
    case 2:
        fputs("\n", file);
        feaNote(file, "unimplemented format , this will produce error messages if imported.\n");
        feaNote(file, "X/Y value is %d\n", coord.coordinate);
        feaNote(file, "Reference Glyph ID is %d\n", coord.referenceGlyph);
        feaNote(file, "Index of contour point on the reference glyph %d\n", coord.baseCoordPoint);
        // The coordinate alone still compiles.
        fprintf(file, "%d ", coord.coordinate);
        break;
    case 3:
        fputs("\n", file);
        feaNote(file, "unimplemented format , this will produce error messages if imported.\n");
        feaNote(file, "X/Y value is %d\n", coord.coordinate);
        feaNote(file, "Offset to Device tagble for X or Y value is %d\n", coord.deviceOffset);
        fprintf(file, "%d ", coord.coordinate);
        break;
    default: printf("dumpBaseCoordFormatx: UNKNOWN FORMAT for BaseCoordFormat %d\n", coord.format); break;
    }
}

// The one tag buffer serves every tag in turn, so each text must be printed before the next is
// converted.
void dumpBaseAxis2fea(const char *axisName, const BaseAxisPart &axis, FILE *file)
{
    char tag[5];
    if (axis.baseTagListOffset) {
        fprintf(file, "    %s.BaseTagList ", axisName);
        for (uint32_t i = 0; i < axis.baseTagCount; ++i) {
            feaTagText(axis.baseTags[i], tag);
            fprintf(file, "%s ", tag);
        }
        fputs(";\n", file);
    }
    if (!axis.baseScriptListOffset)
        return;
    fprintf(file, "    %s.BaseScriptList\n", axisName);
    for (uint32_t s = 0; s < axis.baseScriptCount; ++s) {
        const BaseScriptPart &script = axis.scripts[s];
        feaTagText(script.tag, tag);
        fprintf(file, "       %s ", tag);
        // The default baseline is stored as an index into the tag list: with the tags hang, ideo
        // and romn, index 2 writes romn. Without a list, or with an index past it, there is no tag
        // to look up.
        if (axis.baseTagListOffset && script.defaultBaselineIndex < axis.baseTagCount) {
            feaTagText(axis.baseTags[script.defaultBaselineIndex], tag);
            fprintf(file, "%s ", tag);
        } else {
            fputs("unknown ", file);
        }
        for (uint32_t c = 0; script.baseValuesOffset && c < script.baseCoordCount; ++c)
            dumpBaseCoordFormatx(script.coords[c], file);
        fputs(s + 1 < axis.baseScriptCount ? ",\n" : ";\n", file);
    }
}

// Writes single bytes with their stored codes, without converting them to another character set.
// Byte 0xe9 comes out as \e9, two hex digits per byte.
void dumpNameString8Bit2fea(const NameRecord &rec, FILE *file)
{
    fputc('"', file);
    for (uint32_t i = 0; i < rec.length; ++i) {
        const uint8_t c = rec.string[i];
        if (c == 0)
            continue;
        // A bare backslash would start an escape and a bare quote would end the string, so both
        // are written as codes.
        if (c == '\\')
            fputs("\\5c", file);
        else if (c == '"')
            fputs("\\22", file);
        else if (c >= 128 || c < 32 || c == 127)
            // The compiler drops line breaks inside strings: control characters are escaped too.
            fprintf(file, "\\%02x", c);
        else
            fputc(c, file);
    }
    fputs("\";\n", file);
}

// Writes 16-bit units, with four hex digits per escape. The stored bytes 0x20 0xac give 0x20 << 8
// | 0xac = 0x20ac, written \20ac. A surrogate pair becomes two escapes, one per unit.
void dumpNameString16Bit2fea(const NameRecord &rec, FILE *file)
{
    // Encodings 1 and 10 come decoded into host order; the others as stored.
    const bool host = rec.encodingID == 1 || rec.encodingID == 10;
    fputc('"', file);
    // Testing i + 1 keeps both bytes of a unit inside the record: length 5 reads at 0 and 2 and
    // leaves byte 4, length 0 reads nothing.
    for (uint32_t i = 0; i + 1 < rec.length; i += 2) {
        uint16_t u;
        if (host)
            memcpy(&u, rec.string + i, 2);
        else
            u = uint16_t(rec.string[i] << 8 | rec.string[i + 1]);
        if (u == 0)
            continue;
        if (u == '\\')
            fputs("\\005c", file);
        else if (u == '"')
            fputs("\\0022", file);
        else if (u >= 128 || u < 32 || u == 127)
            fprintf(file, "\\%04x", u);
        else
            fputc(char(u), file);
    }
    // The semicolon must precede the warning, because everything after the # is comment up to the
    // line feed.
    fputs("\";", file);
    if (rec.length % 2)
        fputs(" # WARNING : left out odd byte at end of string", file);
    fputs("\n", file);
}

} // namespace

void dumpBASE2fea(const BaseTables *base, FILE *file)
{
    fputs("#\n# Export of the BASE table\n#\n\n", file);
    fputs("table BASE { \n\n", file);
    if (base->horizAxisOffset)
        dumpBaseAxis2fea("HorizAxis", base->horizAxis, file);
    else
        fputs("#   No Horizontal Axis Table found\n", file);
    if (base->vertAxisOffset)
        dumpBaseAxis2fea("VertAxis", base->vertAxis, file);
    else
        fputs("#   No Vertical Axis Table found\n", file);
    fputs("} BASE;\n\n", file);
}

// All four ids are written out, so no statement rests on a compiler's defaults. Platform 1 strings
// are handled as bytes and platform 3 strings as 16-bit units; a skipped record is named by its
// index, counted from 0.
void dumpName2fea(const NameTable *name, FILE *file)
{
    if (!name || !file)
        return;
    fputs("#\n# Export of the name table\n#\ntable name {\n", file);
    for (uint32_t i = 0; i < name->count; ++i) {
        const NameRecord &rec = name->records[i];
        if (rec.platformID != 1 && rec.platformID != 3) {
            fprintf(file, "# WARNING : left out name record #%d of unsupported platform id %d\n", i, rec.platformID);
            continue;
        }
        fprintf(file, "  nameid %d %d %d %d ", rec.nameID, rec.platformID, rec.encodingID, rec.languageID);
        if (rec.platformID == 1)
            dumpNameString8Bit2fea(rec, file);
        else
            dumpNameString16Bit2fea(rec, file);
    }
    fputs("} name;\n", file);
}
