#pragma once
// Kerning pairs of a font for the metric exports: the pair adjustments of
// its GPOS lookups, or the format 0 pairs of its 'kern' table, as one flat
// list of (first glyph, second glyph, value) in glyph ids and font units.
// Notices go to standard output.
#include "sfntfile.h"
#include "sfntkern.h"

#include <cstdint>

// A list holds at most this many pairs; an extraction that would pass it
// ends with 1 (class 0 of a class pair can stand for every glyph of a font).
constexpr int kKerningPairLimit = 1 << 24;

struct KerningPairIndex;

// Pair i is (first[i], second[i], value[i]), in the order of extraction. The
// list owns the arrays (C allocator). capacity and the index serve the
// growth and the duplicate search; a caller reads count and the arrays only.
struct KerningPairList {
    int count;
    int32_t *first;
    int32_t *second;
    int32_t *value;
    int capacity;
    KerningPairIndex *index; // of the pairs [0, indexed)
    int indexed;
};

// Count 0 and everything null; frees nothing. A null list is ignored.
void kern_list_init(KerningPairList *list);
// Initialises the list and allocates the arrays for n pairs. 0; 1 for a null
// list; 2 when an array cannot be had (or n is negative or past the limit),
// the list then empty.
int kern_list_alloc(KerningPairList *list, int n);
void kern_list_free(KerningPairList *list);
// Appends the pair unless (first, second) is in the list already: then a
// duplicate notice (same value) or an ambiguous-pair notice (another value,
// the first value stays). names, indexed by glyph id, may be null. 0; 1 when
// the list is full or cannot grow (nothing appended).
int kern_list_add(KerningPairList *list, int first, int second, int value, const char *const *names);

// Appends the pairs of every pair adjustment lookup a feature references
// (each lookup read once, at its first reference). 0 done; 1 'maxp' or GPOS
// missing or not decodable, or the list full; 2 no GPOS.
int get_kern_values_from_gpos(SfntFont *font, KerningPairList *list, const char *const *names);
// Replaces the list by the format 0 pairs of a version 0 table, in table
// order (a null table or another version: empty). 0; 1 null list; 2 the
// arrays cannot be had.
int get_kern_values_from_kern(const KernTable *kern, KerningPairList *list);

// "<xpl ypl xadv yadv>" on standard output, 0 for the fields the format leaves out.
void print_value_record(uint16_t valueFormat, const int16_t *record);
