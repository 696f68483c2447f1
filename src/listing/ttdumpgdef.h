#pragma once
// The GDEF listing: header offsets, then glyph classes, attachment points,
// ligature carets, mark attachment classes and mark glyph sets, each in a
// section of its own. And the short form of a layout table's lookup list:
// the offsets of its lookups and of their subtables only.
#include <cstdint>
#include <cstdio>

struct SfntFont;
struct GdefAttachPoint;
struct LookupListTable;
struct LookupTable;

// 0, 10 (file), 40 (close) or the decoder's status; a font without GDEF gets
// the line "NO GDEF TABLE PRESENT" and 0.
uint16_t ttdumpGDEF(SfntFont *font, const char *path);
void dumpGdefAttachPointTable(const GdefAttachPoint *point, FILE *f, int indent);

// Always 0.
uint16_t dumpLookupListOffsets(const LookupListTable *lookups, FILE *f);
uint16_t dumpLookupOffsets(const LookupTable *lookup, int index, FILE *f);
