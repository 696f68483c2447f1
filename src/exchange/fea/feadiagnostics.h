#pragma once
// Listings of the writer's own records and of the layout data it reads, for
// a debugging session: nothing in the export calls them. Those without a file
// print on standard output.
#include "feawriter.h"

#include <cstdint>
#include <cstdio>

// "%d languagesystem ---> %s / %s" per pair.
void PrintLangSysList(const LangSysList *list);
// "# %d: %s / %s" per pair.
void PrintLangSysComments(const LangSysList *list);
// The count, then per lookup its type, flag, subtable count and feature.
void PrintLookupInfo(const LookupInfoList *info);
// One "%d;" line per value the format holds, in the order of its bits.
void PrintValueRecordLines(FILE *file, uint16_t valueFormat, const int16_t *values);
// qsort comparator of two pointers to texts, by strcmp.
int CompareStringPointers(const void *a, const void *b);
// A class definition with the name of every glyph it lists, each line
// indented by indent blanks.
void dumpClassDefinitionTableIndentWithNames2fea(uint16_t format, const ClassDefTable *record,
                                                 const FeaGlyphs &glyphs, FILE *file, int indent);
// Per GSUB lookup its type, first subtable format, index and flags; label
// names the caller (" " when null).
void printGsubLookupList(const LookupListTable *lookups, const char *label);
